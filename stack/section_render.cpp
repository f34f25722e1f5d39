// section_render.cpp -- a section read, warped, written where its rank can write it, and told back as text.
#include "section_render.h"

#include <pairreg/omezarr.h>

#include <cstring>
#include <memory>

#include "item_text.h"
#include "map_file.h"
#include "volume_zarr.h"

namespace {

// Stops at the first problem and returns its text, so an unreadable map means nothing is drawn. On
// success `out` holds the drawn page for the caller, whether or not a TIFF was written.
std::string RenderOne(const StackSectionFile &section, const StackFrame &frame,
                      const RenderRequest &request, pairreg::GrayPage *out) {
  const std::string mapPath = request.mapsDir + "/" + section.stem + ".map";
  FinestMap map;
  std::string problem = ReadMapFile(mapPath, &map);
  if (!problem.empty()) return problem;
  const MapGrid grid = map.Grid();
  const pairreg::PageRendering rendering{request.bits, request.range, request.scale};
  problem = pairreg::RenderSectionPage(section.entry.imagePath, rendering, grid, frame.width,
                                       frame.height, out);
  // An empty renderDir means no TIFF per section is wanted, and a page that failed to draw is not
  // written.
  if (problem.empty() && !request.renderDir.empty())
    problem = pairreg::WriteSectionTiff(request.renderDir + "/" + section.stem + ".tif", *out,
                                        RenderedVoxel(request));
  return problem;
}

// Takes the values in exactly the order RenderContext writes them; a change to one must be made in
// the other.
void ContextFrom(const std::string &context, StackFrame *frame, RenderRequest *request) {
  ItemReader text(context);
  *frame = text.Frame();
  request->renderDir = text.Line();
  request->volumePath = text.Line();
  request->scale = text.Integer();
  request->range = text.Range();
  request->bits = text.Integer();
  request->mapsDir = text.Line();
  request->voxel.z = text.Number();
  request->voxel.y = text.Number();
  request->voxel.x = text.Number();
  request->voxel.unit = text.Line();
}

std::string PageBytes(const pairreg::GrayPage &page) {
  if (page.bits == 16)
    return std::string(reinterpret_cast<const char *>(page.pixels16.data()),
                       page.pixels16.size() * sizeof(uint16_t));
  return std::string(page.pixels8.begin(), page.pixels8.end());
}

// The depth in `page->bits` must be set by the caller, because the bytes do not tell it. A
// trailing odd byte at 16 bits is dropped: 5 bytes give 2 samples.
void PageFromBytes(const std::string &bytes, pairreg::GrayPage *page) {
  if (page->bits == 16) {
    page->pixels16.resize(bytes.size() / sizeof(uint16_t));
    std::memcpy(page->pixels16.data(), bytes.data(), page->pixels16.size() * sizeof(uint16_t));
  } else {
    page->pixels8.assign(bytes.begin(), bytes.end());
  }
}

}  // namespace

// A render at 1 / 2^scale has pixels 2^scale times as wide and high; its
// sections stay as thick.
pairreg::VoxelSize RenderedVoxel(const RenderRequest &request) {
  pairreg::VoxelSize voxel = request.voxel;
  // At scale 3 the factor is 1 << 3 = 8, so a voxel side of 4 becomes 32. The scale must not be
  // negative, as it is a shift count.
  voxel.y *= 1 << request.scale;
  voxel.x *= 1 << request.scale;
  return voxel;
}

// `width` and `height` are those of the rendered page, already reduced. The depth counts every
// section, missing ones too, so that a section's index is also its plane in the volume.
pairreg::OmeZarrVolume ZarrVolume(const std::vector<StackSectionFile> &sections, int width,
                                  int height, const RenderRequest &request) {
  return ZarrVolumeOf(width, height, static_cast<int>(sections.size()), request.bits,
                      RenderedVoxel(request));
}

std::string RenderContext(const StackFrame &frame, const RenderRequest &request) {
  return ItemWriter()
      .Frame(frame)
      .Line(request.renderDir)
      .Line(request.volumePath)
      .Number(request.scale)
      .Range(request.range)
      .Number(request.bits)
      .Line(request.mapsDir)
      .Number(request.voxel.z)
      .Number(request.voxel.y)
      .Number(request.voxel.x)
      .Line(request.voxel.unit)
      .Finish();
}

// An item of the render: section z drawn and written, as a TIFF of its own
// and its OME-Zarr chunks where asked; for a BigTIFF volume, which is one
// file written in order, the page itself comes back after the error line.
namespace {

// Reads the context once and then serves any number of sections from it. It keeps a reference to
// the sections, so the caller's vector must outlive it.
class SectionRender {
 public:
  SectionRender(const std::vector<StackSectionFile> &sections, const std::string &context)
      : sections_(sections) {
    ContextFrom(context, &frame_, &request_);
    // The reduced sides only describe the Zarr volume; RenderOne is given the full frame and
    // applies the scale through its rendering settings.
    width_ = ReducedSide(frame_.width, request_.scale);
    height_ = ReducedSide(frame_.height, request_.scale);
  }

  // `z` is an index into the sections. Failures to draw or to write come back as the error line of
  // the result, in the form PageOfResult reads.
  std::string Render(int z) const {
    pairreg::GrayPage page;
    std::string error = RenderOne(sections_[z], frame_, request_, &page);
    // Chunks are written only after a successful draw. The page is moved away here, which is
    // harmless because a Zarr volume never sends its page back below.
    if (error.empty() && IsZarrVolume(request_.volumePath))
      error = pairreg::WriteOmeZarrSection(request_.volumePath,
                                           ZarrVolume(sections_, width_, height_, request_), z,
                                           ZarrSectionOf(std::move(page)));
    // A volume path that is set but is not Zarr means a BigTIFF. With no volume path, or after an
    // error, the result is the error line alone, which keeps large pages from being sent for
    // nothing.
    const bool tiffVolume = !request_.volumePath.empty() && !IsZarrVolume(request_.volumePath);
    return ItemWriter().Line(error).Finish(error.empty() && tiffVolume ? PageBytes(page) : "");
  }

 private:
  const std::vector<StackSectionFile> &sections_;
  StackFrame frame_;
  RenderRequest request_;
  int width_ = 0, height_ = 0;
};

}  // namespace

StageItemWork RenderWork(const std::vector<StackSectionFile> &sections,
                         const std::string &context) {
  // Shared ownership keeps the parsed context alive as long as the returned work, and copies of
  // that work use the same one.
  const auto render = std::make_shared<SectionRender>(sections, context);
  return [render](int z) { return render->Render(z); };
}

std::string PageOfResult(const std::string &result, pairreg::GrayPage *page) {
  ItemReader text(result);
  const std::string error = text.Line();
  PageFromBytes(text.Rest(), page);
  return error;
}
