// pair_placements.h -- every section placed rigidly again, from what its registered pairs say, before the mesh solve.
#ifndef PAIRREG_STACK_PAIR_PLACEMENTS_H
#define PAIRREG_STACK_PAIR_PLACEMENTS_H

#include <pairreg/stacksolve.h>

#include <vector>

#include "section_placement.h"

// What one registered pair says of its sections' relative placement.
struct PairRigid {
  int a = 0, b = 0;
  StackAffine aToB;         // a's pixels to b's
  double centreX = 0, centreY = 0;  // where in a its correspondences lie, on average
  double weight = 1;        // against the other pairs
};

// The rigid transform from a's pixels to b's that fits a pair's
// correspondences (all of one pair, node (i, j) of a at `spacing`) best
// under a robust loss; false when they cannot fix one.
bool FitPairRigid(const std::vector<pairreg::StackCorrespondence> &matches, double spacing,
                  PairRigid *fit);

// The rigid placements that agree best with the pairs' fits, by robust
// least squares over the whole stack: first the angles, then the shifts.
// A registered pair knows its two sections' relative placement far better
// than thumbnails do, and a mesh solve whose start is tens of pixels off
// rejects the very correspondences it needs. Sections no pair reaches
// keep `coarse`; each connected piece keeps, on average, the placement
// `coarse` gives it.
std::vector<StackAffine> PlaceByPairs(const std::vector<StackAffine> &coarse,
                                      const std::vector<bool> &present,
                                      const std::vector<int> &widths,
                                      const std::vector<int> &heights,
                                      const std::vector<PairRigid> &pairs);

#endif  // PAIRREG_STACK_PAIR_PLACEMENTS_H
