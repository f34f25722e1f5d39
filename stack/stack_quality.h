// stack_quality.h -- how well each section matches its predecessor in the frame, before and after the solve, with no truth: the report's NCC columns and suspects.
#ifndef PAIRREG_STACK_STACK_QUALITY_H
#define PAIRREG_STACK_STACK_QUALITY_H

#include <pairreg/anyimage.h>

#include <string>
#include <vector>

#include "coarse_file.h"
#include "stack_report.h"
#include "stack_reslice.h"
#include "stack_sections.h"
#include "stage_items.h"
#include "stage_progress.h"

// The longer side of the reduced frame the sections are compared in.
constexpr int kQualitySide = 512;

struct QualityRequest {
  int level = 5;        // the maps' level: the coarsest scale a map can be drawn at
  std::string mapsDir;  // maps/<stem>.map, as the solve wrote them
  pairreg::GrayRange range;
};

// Reads each present section once (and the last one before each run of
// sections shared out as an item of `items`, once more), keeping only it
// and its predecessor, fills the rows' nccBefore and nccAfter and marks the
// suspects, and keeps each section's lines of the reslice from the same
// views. Returns "" or one line.
std::string MeasureStackQuality(const std::vector<StackSectionFile> &sections,
                                const CoarsePlacements &placements, const StackFrame &frame,
                                const QualityRequest &request, StageItems *items,
                                StageProgress *progress, std::vector<SectionReport> *rows,
                                ResliceLines *reslice);

constexpr const char *kQualityStage = "quality";

// The quality's item r, made from its stage's context: the r-th of the runs
// of sections it is cut in for the ranks sharing them.
StageItemWork QualityWork(const std::vector<StackSectionFile> &sections,
                          const std::string &context);

#endif  // PAIRREG_STACK_STACK_QUALITY_H
