// stack_outputs.h -- what a solved stack leaves besides its maps and report: the plot, each section in the frame, the volume.
#ifndef PAIRREG_STACK_OUTPUTS_H
#define PAIRREG_STACK_OUTPUTS_H

#include <pairreg/anyimage.h>
#include <pairreg/voxel_size.h>

#include <string>
#include <vector>

#include "stack_report.h"
#include "stack_sections.h"
#include "stage_items.h"
#include "stage_progress.h"

// OUTDIR/stack.png from the report's rows. Returns "" or one line.
std::string WriteStackPlot(const std::string &path, const std::vector<SectionReport> &rows);

struct RenderRequest {
  std::string renderDir;   // <stem>.tif per section, "" for none
  std::string volumePath;  // one multi-page BigTIFF, or OME-Zarr for a .zarr name; "" for none
  int scale = 0;           // at 1 / 2^scale
  pairreg::GrayRange range;  // for 8-bit renders
  int bits = 8;              // 8, or 16: the sections' own values
  std::string mapsDir;     // the sections' maps
  pairreg::VoxelSize voxel;  // of a full-resolution section's pixels, unknown when not told
};

// Warps every present section through its map into the frame: a TIFF per
// section, and the volume with a blank page for each lost section, each
// told its voxel size at the scale rendered. Each section is an item of
// `items` (RenderWork), which writes its own TIFF and OME-Zarr chunks; a
// BigTIFF volume is written here, in order. Returns "" or one line.
std::string RenderStack(const std::vector<StackSectionFile> &sections, const StackFrame &frame,
                        const RenderRequest &request, StageItems *items,
                        StageProgress *progress);

constexpr const char *kRenderStage = "render";

// The render's item z, made from its stage's context.
StageItemWork RenderWork(const std::vector<StackSectionFile> &sections,
                         const std::string &context);


#endif  // PAIRREG_STACK_OUTPUTS_H
