// solve_start.h -- where the mesh solve starts: the sections placed rigidly by their registered pairs, and how far they bend beyond that.
#ifndef PAIRREG_STACK_SOLVE_START_H
#define PAIRREG_STACK_SOLVE_START_H

#include <string>
#include <vector>

#include "pair_evidence.h"
#include "section_placement.h"
#include "stage_items.h"
#include "stage_progress.h"

struct SolveStart {
  std::vector<StackAffine> placements;  // section pixels to the pre-aligned frame
  // The typical spread of the pairs' correspondences beyond their own
  // rigid fits, pixels: how much this stack's sections bend against each
  // other. 0 when no pair was usable.
  double bendSpread = 0;
};

// Fits every usable pair rigidly from its correspondences on the stack
// meshes (node spacing 2^level), each pair an item of `items`
// (PairFitWork), and places the sections by those fits, from the
// pre-alignment `coarse`. A pair whose map cannot be read is left out in
// `uses`, and each usable one's count of correspondences noted there.
SolveStart StartFromPairs(const std::vector<StackSectionFile> &sections,
                          const std::vector<NeighbourPair> &pairs,
                          const std::vector<BatchPair> &batchPairs,
                          const std::vector<StackAffine> &coarse, int level,
                          std::vector<PairUse> *uses, StageItems *items,
                          StageProgress *progress);

constexpr const char *kPairFitStage = "pair fits";

// The item p of the start, made from its stage's context: pair p's
// correspondences sampled and fitted.
StageItemWork PairFitWork(const std::vector<StackSectionFile> &sections,
                          const std::vector<NeighbourPair> &pairs,
                          const std::vector<BatchPair> &batchPairs, const std::string &context);

#endif  // PAIRREG_STACK_SOLVE_START_H
