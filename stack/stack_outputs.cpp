// stack_outputs.cpp -- the report drawn, and each section read, warped and written one at a time.
#include "stack_outputs.h"

#include <pairreg/pictures.h>
#include <pairreg/stackrender.h>

#include <pairreg/omezarr.h>

#include <functional>
#include <map>
#include <memory>

#include "failure_reason.h"
#include "map_file.h"
#include "render_item_text.h"
#include "suspect_sections.h"
#include "volume_zarr.h"

namespace {

// Turns a solved stack into pictures: report rows become plot rows, and section maps become warped
// images. RenderStack drives both kinds of render through one page function, which warps a section
// and also writes its own TIFF when a render folder is set. With a volume asked for, the volume
// writer pulls the pages; otherwise a plain loop does.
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
    RenderRequestFrom(context, &frame_, &request_);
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
    return RenderResult(error, error.empty() && tiffVolume ? &page : nullptr);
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

// The render stage for one request: items a batch at a time, each result
// handed on with its section's page where one came back.
class StackRender {
 public:
  StackRender(const std::vector<StackSectionFile> &sections, const StackFrame &frame,
              const RenderRequest &request, StageItems *items, StageProgress *progress)
      : sections_(sections), request_(request), items_(*items), progress_(*progress),
        context_(RenderContext(frame, request)), work_(RenderWork(sections, context_)),
        width_(ReducedSide(frame.width, request.scale)),
        height_(ReducedSide(frame.height, request.scale)) {}

  std::string Run() {
    progress_.Begin("render", Count(), "sections");
    std::string error;
    if (IsZarrVolume(request_.volumePath))
      error = Zarr();
    else if (!request_.volumePath.empty())
      error = TiffVolume();
    else
      error = SectionsAlone();
    if (error.empty()) progress_.End();
    return error;
  }

 private:
  // Takes a section's render; false once the stage has failed.
  using Done = std::function<bool(int z, const std::string &error, pairreg::GrayPage page)>;

  int Count() const { return static_cast<int>(sections_.size()); }

  void Render(const std::vector<int> &todo, const Done &done) {
    items_.Run(kRenderStage, context_, todo, work_, [&](int z, const std::string &result) {
      pairreg::GrayPage page{width_, height_, request_.bits, {}, {}};
      const std::string error = PageOfResult(result, &page);
      progress_.Step(++rendered_);
      return done(z, error, std::move(page));
    });
  }

  // Sections written by the ranks that render them, each recorded complete
  // here once its chunks are written.
  std::string Zarr() {
    pairreg::OmeZarrVolume volume = ZarrVolume(sections_, width_, height_, request_);
    volume.source = ZarrSource(sections_, request_);
    std::vector<bool> complete;
    std::string error = pairreg::BeginOmeZarr(request_.volumePath, volume, &complete);
    std::vector<int> todo;
    for (int z = 0; z < Count() && error.empty(); ++z)
      if (sections_[z].entry.missing)
        complete[z] = true;
      else if (!complete[z])
        todo.push_back(z);
    rendered_ = Count() - static_cast<int>(todo.size());
    std::map<int, std::string> failed;
    if (error.empty())
      Render(todo, [&](int z, const std::string &why, pairreg::GrayPage) {
        if (!why.empty()) failed[z] = why;
        if (!why.empty() || !error.empty()) return false;
        complete[z] = true;
        error = pairreg::RecordOmeZarrSections(request_.volumePath, volume, complete);
        return error.empty();
      });
    if (error.empty() && !failed.empty()) error = failed.begin()->second;
    if (error.empty()) error = pairreg::FinishOmeZarr(request_.volumePath);
    if (!error.empty()) pairreg::AbandonOmeZarr(request_.volumePath);
    return error;
  }

  // One file in z order: the next few sections rendered whenever the
  // writer asks for one not yet here.
  std::string TiffVolume() {
    std::map<int, std::pair<std::string, pairreg::GrayPage>> pages;
    const pairreg::GrayPageSource page = [&](int z, pairreg::GrayPage *out) {
      if (sections_[z].entry.missing) {
        progress_.Step(++rendered_);
        *out = BlankPage(width_, height_, request_.bits);
        return std::string();
      }
      if (!pages.count(z))
        Render(NextSections(z), [&](int k, const std::string &why, pairreg::GrayPage rendered) {
          pages[k] = {why, std::move(rendered)};
          return why.empty();
        });
      const std::string why = pages[z].first;
      *out = std::move(pages[z].second);
      pages.erase(z);
      return why;
    };
    return pairreg::WriteVolumeTiff(request_.volumePath, width_, height_, request_.bits, Count(),
                                    page, RenderedVoxel(request_));
  }

  std::vector<int> NextSections(int z) const {
    std::vector<int> todo;
    for (int k = z; k < Count() && static_cast<int>(todo.size()) < Window(items_); ++k)
      if (!sections_[k].entry.missing) todo.push_back(k);
    return todo;
  }

  std::string SectionsAlone() {
    std::vector<int> present;
    for (int z = 0; z < Count(); ++z)
      if (!sections_[z].entry.missing) present.push_back(z);
    std::map<int, std::string> failed;
    Render(present, [&](int z, const std::string &why, pairreg::GrayPage) {
      if (!why.empty()) failed[z] = why;
      return why.empty();
    });
    return failed.empty() ? "" : failed.begin()->second;
  }

  const std::vector<StackSectionFile> &sections_;
  const RenderRequest &request_;
  StageItems &items_;
  StageProgress &progress_;
  const std::string context_;
  const StageItemWork work_;
  const int width_, height_;
  int rendered_ = 0;
};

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
  return StackRender(sections, frame, request, items, progress).Run();
}
