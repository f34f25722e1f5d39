// stack_outputs.cpp -- the report drawn, and each section read, warped and written one at a time.
#include "stack_outputs.h"

#include <pairreg/pictures.h>
#include <pairreg/stackrender.h>

#include "failure_reason.h"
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

}  // namespace

std::string WriteStackPlot(const std::string &path, const std::vector<SectionReport> &rows) {
  std::vector<StackPlotRow> plotted;
  for (const SectionReport &row : rows) plotted.push_back(PlotRow(row));
  char error[4096];
  if (WriteStackPlotPng(path.c_str(), plotted.data(), static_cast<int>(plotted.size()), error))
    return "";
  return OneLine(error);
}

std::string RenderStack(const std::vector<StackSectionFile> &sections, const StackFrame &frame,
                        const RenderRequest &request, StageProgress *progress) {
  const int count = static_cast<int>(sections.size());
  const int width = ReducedSide(frame.width, request.scale);
  const int height = ReducedSide(frame.height, request.scale);
  progress->Begin("render", count, "sections");
  const pairreg::GrayPageSource page = [&](int z, pairreg::GrayPage *out) {
    progress->Step(z);
    if (!sections[z].entry.missing) return RenderOne(sections[z], frame, request, out);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    *out = pairreg::GrayPage{width, height, request.bits, {}, {}};
    if (request.bits == 16)
      out->pixels16.assign(pixels, 0);
    else
      out->pixels8.assign(pixels, 0);
    return std::string();
  };
  std::string error;
  if (IsZarrVolume(request.volumePath)) {
    error = WriteVolumeZarr(request.volumePath, sections, width, height, request.bits,
                            RenderedVoxel(request), ZarrSource(sections, request), page);
  } else if (!request.volumePath.empty()) {
    error = pairreg::WriteVolumeTiff(request.volumePath, width, height, request.bits, count, page,
                                     RenderedVoxel(request));
  } else {
    pairreg::GrayPage image;
    for (int z = 0; z < count && error.empty(); ++z)
      if (!sections[z].entry.missing) error = page(z, &image);
  }
  if (error.empty()) progress->End();
  return error;
}
