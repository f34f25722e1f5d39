// solve_start.h -- where the mesh solve starts: the sections placed rigidly by their registered pairs, and how far they bend beyond that.
#ifndef PAIRREG_STACK_SOLVE_START_H
#define PAIRREG_STACK_SOLVE_START_H

#include <vector>

#include "pair_evidence.h"
#include "section_placement.h"

struct SolveStart {
  std::vector<StackAffine> placements;  // section pixels to the pre-aligned frame
  // The typical spread of the pairs' correspondences beyond their own
  // rigid fits, pixels: how much this stack's sections bend against each
  // other. 0 when no pair was usable.
  double bendSpread = 0;
};

// Fits every usable pair rigidly from its correspondences on the stack
// meshes (node spacing 2^level) and places the sections by those fits,
// from the pre-alignment `coarse`.
SolveStart StartFromPairs(const std::vector<StackSectionFile> &sections,
                          const std::vector<NeighbourPair> &pairs,
                          const std::vector<StackAffine> &coarse, int level,
                          const std::vector<PairUse> &uses, PairEvidence *evidence);

#endif  // PAIRREG_STACK_SOLVE_START_H
