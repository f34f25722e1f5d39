// stack_outputs.cpp -- the report drawn, and each section read, warped and written one at a time.
#include "stack_outputs.h"

#include <pairreg/pictures.h>
#include <pairreg/stackrender.h>

#include <pairreg/omezarr.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "failure_reason.h"
#include "item_text.h"
#include "map_file.h"
#include "suspect_sections.h"
#include "volume_zarr.h"

namespace {

int PlotState(const SectionReport &row) {
  if (row.status == kMissing) return 1;
  return row.status == kUnmatched ? 2 : 0;
}

StackPlotRow PlotRow(const SectionReport &row) {
  const int suspect = static_cast<int>(VerdictOf(row));
  return {row.z,           PlotState(row), row.rms,      row.p95,      row.largest,
          row.displacement, 1,             row.nccBefore, row.nccAfter, row.pairRms,
          suspect};
}

// A render at 1 / 2^scale has pixels 2^scale times as wide and high; its
// sections stay as thick.
pairreg::VoxelSize RenderedVoxel(const RenderRequest &request) {
  pairreg::VoxelSize voxel = request.voxel;
  voxel.y *= 1 << request.scale;
  voxel.x *= 1 << request.scale;
  return voxel;
}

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
  if (problem.empty() && !request.renderDir.empty())
    problem = pairreg::WriteSectionTiff(request.renderDir + "/" + section.stem + ".tif", *out,
                                        RenderedVoxel(request));
  return problem;
}

// Whatever changes the rendered pages changes the description, so that a
// partial volume is resumed only for the same pages.
std::string ZarrSource(const std::vector<StackSectionFile> &sections,
                       const RenderRequest &request) {
  const pairreg::GrayRange &range = request.range;
  const std::string rendering = "scale " + std::to_string(request.scale) + " bits " +
                                std::to_string(request.bits) + " range " +
                                (range.given ? std::to_string(range.low) + " " +
                                                   std::to_string(range.high)
                                             : std::string("none"));
  return VolumeSource(sections, request.mapsDir, rendering);
}

std::string ContextText(const StackFrame &frame, const RenderRequest &request) {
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

void PageFromBytes(const std::string &bytes, pairreg::GrayPage *page) {
  if (page->bits == 16) {
    page->pixels16.resize(bytes.size() / sizeof(uint16_t));
    std::memcpy(page->pixels16.data(), bytes.data(), page->pixels16.size() * sizeof(uint16_t));
  } else {
    page->pixels8.assign(bytes.begin(), bytes.end());
  }
}

pairreg::GrayPage BlankPage(int width, int height, int bits) {
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  pairreg::GrayPage page{width, height, bits, {}, {}};
  if (bits == 16)
    page.pixels16.assign(pixels, 0);
  else
    page.pixels8.assign(pixels, 0);
  return page;
}

pairreg::OmeZarrVolume ZarrVolume(const std::vector<StackSectionFile> &sections, int width,
                                  int height, const RenderRequest &request) {
  return ZarrVolumeOf(width, height, static_cast<int>(sections.size()), request.bits,
                      RenderedVoxel(request));
}

// An item of the render: section z drawn and written, as a TIFF of its own
// and its OME-Zarr chunks where asked; for a BigTIFF volume, which is one
// file written in order, the page itself comes back after the error line.
class SectionRender {
 public:
  SectionRender(const std::vector<StackSectionFile> &sections, const std::string &context)
      : sections_(sections) {
    ContextFrom(context, &frame_, &request_);
    width_ = ReducedSide(frame_.width, request_.scale);
    height_ = ReducedSide(frame_.height, request_.scale);
  }

  std::string Render(int z) const {
    pairreg::GrayPage page;
    std::string error = RenderOne(sections_[z], frame_, request_, &page);
    if (error.empty() && IsZarrVolume(request_.volumePath))
      error = pairreg::WriteOmeZarrSection(request_.volumePath,
                                           ZarrVolume(sections_, width_, height_, request_), z,
                                           ZarrSectionOf(std::move(page)));
    const bool tiffVolume = !request_.volumePath.empty() && !IsZarrVolume(request_.volumePath);
    return ItemWriter().Line(error).Finish(error.empty() && tiffVolume ? PageBytes(page) : "");
  }

 private:
  const std::vector<StackSectionFile> &sections_;
  StackFrame frame_;
  RenderRequest request_;
  int width_ = 0, height_ = 0;
};

// Items handed out a window at a time for a volume written in order, so
// that rank 0 holds a few pages, not the stack.
int Window(const StageItems &items) { return items.Ranks() <= 1 ? 1 : 4 * items.Ranks(); }

}  // namespace

std::string WriteStackPlot(const std::string &path, const std::vector<SectionReport> &rows) {
  std::vector<StackPlotRow> plotted;
  for (const SectionReport &row : rows) plotted.push_back(PlotRow(row));
  char error[4096];
  if (WriteStackPlotPng(path.c_str(), plotted.data(), static_cast<int>(plotted.size()), error))
    return "";
  return OneLine(error);
}

StageItemWork RenderWork(const std::vector<StackSectionFile> &sections,
                         const std::string &context) {
  const auto render = std::make_shared<SectionRender>(sections, context);
  return [render](int z) { return render->Render(z); };
}

std::string RenderStack(const std::vector<StackSectionFile> &sections, const StackFrame &frame,
                        const RenderRequest &request, StageItems *items,
                        StageProgress *progress) {
  const int count = static_cast<int>(sections.size());
  const int width = ReducedSide(frame.width, request.scale);
  const int height = ReducedSide(frame.height, request.scale);
  const std::string context = ContextText(frame, request);
  const StageItemWork work = RenderWork(sections, context);
  progress->Begin("render", count, "sections");
  std::map<int, std::string> errors;
  std::map<int, pairreg::GrayPage> pages;
  int rendered = 0;
  // Renders `todo`, keeping the pages of a BigTIFF volume.
  const auto render = [&](const std::vector<int> &todo, const std::function<void(int)> &done) {
    items->Run(kRenderStage, context, todo, work, [&](int z, const std::string &result) {
      ItemReader text(result);
      errors[z] = text.Line();
      pages[z] = pairreg::GrayPage{width, height, request.bits, {}, {}};
      PageFromBytes(text.Rest(), &pages[z]);
      progress->Step(++rendered);
      if (done) done(z);
    });
  };
  const auto firstError = [&] {
    for (const auto &[z, error] : errors)
      if (!error.empty()) return error;
    return std::string();
  };
  std::vector<int> present;
  for (int z = 0; z < count; ++z)
    if (!sections[z].entry.missing) present.push_back(z);
  std::string error;
  if (IsZarrVolume(request.volumePath)) {
    pairreg::OmeZarrVolume volume = ZarrVolume(sections, width, height, request);
    volume.source = ZarrSource(sections, request);
    std::vector<bool> complete;
    error = pairreg::BeginOmeZarr(request.volumePath, volume, &complete);
    std::vector<int> todo;
    for (int z = 0; z < count; ++z)
      if (sections[z].entry.missing) complete[z] = true;
      else if (!complete[z]) todo.push_back(z);
    rendered = count - static_cast<int>(todo.size());
    if (error.empty())
      render(todo, [&](int z) {
        pages.erase(z);
        if (!errors[z].empty() || !error.empty()) return;
        complete[z] = true;
        error = pairreg::RecordOmeZarrSections(request.volumePath, volume, complete);
      });
    if (error.empty()) error = firstError();
    if (error.empty()) error = pairreg::FinishOmeZarr(request.volumePath);
    if (!error.empty()) pairreg::AbandonOmeZarr(request.volumePath);
  } else if (!request.volumePath.empty()) {
    const int window = Window(*items);
    const pairreg::GrayPageSource page = [&](int z, pairreg::GrayPage *out) {
      if (sections[z].entry.missing) {
        progress->Step(++rendered);
        *out = BlankPage(width, height, request.bits);
        return std::string();
      }
      if (!pages.count(z)) {
        std::vector<int> todo;
        for (int k = z; k < count && static_cast<int>(todo.size()) < window; ++k)
          if (!sections[k].entry.missing) todo.push_back(k);
        render(todo, nullptr);
      }
      *out = std::move(pages[z]);
      pages.erase(z);
      return errors[z];
    };
    error = pairreg::WriteVolumeTiff(request.volumePath, width, height, request.bits, count, page,
                                     RenderedVoxel(request));
  } else {
    render(present, [&](int z) { pages.erase(z); });
    error = firstError();
  }
  if (error.empty()) progress->End();
  return error;
}
