// global_solve.h -- the stack's meshes solved together from the usable pairs, each section's map written as it settles, and the report's rows.
#ifndef PAIRREG_STACK_GLOBAL_SOLVE_H
#define PAIRREG_STACK_GLOBAL_SOLVE_H

#include <string>
#include <vector>

#include "coarse_file.h"
#include "neighbour_pairs.h"
#include "pair_evidence.h"
#include "pair_refutation.h"
#include "stack_report.h"
#include "stage_progress.h"

struct StackPlan {
  const std::vector<StackSectionFile> *sections;
  const std::vector<NeighbourPair> *pairs;
  const std::vector<BatchPair> *batchPairs;
  const CoarsePlacements *placements;
  StackFrame frame;
  int level = 5;        // the stack meshes' node spacing is 2^level
  std::string mapsDir;  // maps/<stem>.map
  // How much the sections bend against each other beyond rigid, pixels
  // (SolveStart's bendSpread): a correspondence far beyond it is no match.
  double bendSpread = 0;
};


// The level of the stack meshes: 5 (pairalign's finest), coarser for
// sections so large that their meshes would hold more than 65 nodes a side.
int StackMeshLevel(const std::vector<StackSectionFile> &sections);

// The frame every placed section lies in: the box around the pre-aligned
// images, moved by whole pixels to start at 0.
StackFrame FrameOf(const std::vector<StackSectionFile> &sections, const CoarsePlacements &placements);

// Solves, writes every present section's map whole and fills `rows`.
// A pair most of whose correspondences lie beyond the robust loss's scale
// (which the stack's own residuals set) is left out and the stack solved
// again without it, unless it alone links two parts of the stack: then it
// stays, weakened by the loss. Where the stack splits all the same, the
// row of the first section after each break says so, and `split` too.
// Returns "" or one line.
std::string SolveStackMeshes(const StackPlan &plan, std::vector<PairUse> *uses,
                             StageProgress *progress, std::vector<SectionReport> *rows,
                             StackSplit *split);

#endif  // PAIRREG_STACK_GLOBAL_SOLVE_H
