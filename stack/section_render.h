// section_render.h -- one section's render as an item of the render stage: drawn through its map, written as its own TIFF and its OME-Zarr chunks by the rank that drew it, its page sent back for a BigTIFF written in order.
#ifndef PAIRREG_STACK_SECTION_RENDER_H
#define PAIRREG_STACK_SECTION_RENDER_H

#include <pairreg/omezarr.h>
#include <pairreg/stackrender.h>

#include <string>
#include <vector>

#include "stack_outputs.h"
#include "stack_report.h"
#include "stack_sections.h"
#include "stage_items.h"

constexpr const char *kRenderStage = "render";

// The voxel of a render at 1 / 2^scale: pixels 2^scale times as wide and
// high, sections as thick.
pairreg::VoxelSize RenderedVoxel(const RenderRequest &request);

// The OME-Zarr volume of the request's pages, its source still to be told.
pairreg::OmeZarrVolume ZarrVolume(const std::vector<StackSectionFile> &sections, int width,
                                  int height, const RenderRequest &request);

// The render stage's context: the frame and the request.
std::string RenderContext(const StackFrame &frame, const RenderRequest &request);

// The render's item z, made from its stage's context.
StageItemWork RenderWork(const std::vector<StackSectionFile> &sections,
                         const std::string &context);

// An item's error ("" when none), and its page where it sent one back (a
// BigTIFF volume's) into `page`, whose size and bits are set already.
std::string PageOfResult(const std::string &result, pairreg::GrayPage *page);

#endif  // PAIRREG_STACK_SECTION_RENDER_H
