// pair_refutation.h -- which pairs the solve refutes, and where a stack falls apart when nothing links its pieces.
#ifndef PAIRREG_STACK_PAIR_REFUTATION_H
#define PAIRREG_STACK_PAIR_REFUTATION_H

#include <pairreg/stacksolve.h>

#include <string>
#include <vector>

#include "neighbour_pairs.h"
#include "pair_evidence.h"
#include "stack_report.h"
#include "stack_sections.h"

// Leaves out the pairs the solve refuted, the worst first, but never the
// only link across a place in z (that one is kept, weakened by the loss,
// and its note says so); true when one was left out. A pair is refuted
// when most of its correspondences lie beyond the Huber scale of its
// block and its median residual is several times
// the stack's typical one: on real tissue, pairs two sections apart
// disagree with the chain of their neighbours by pixels, and that is the
// tissue, not a bad pair. `figures` are the pairs' residuals after the
// solve, by pair.
bool LeaveOutRefuted(const std::vector<StackSectionFile> &sections,
                     const std::vector<NeighbourPair> &pairs,
                     const std::vector<pairreg::PairResiduals> &figures,
                     std::vector<PairUse> *uses);

// Whether the solved stack holds together, and if not where it falls apart.
struct StackSplit {
  int pieces = 1;    // pieces of matched sections that no usable pair links
  std::string line;  // "" when whole, else where it splits, one line
};

// The pieces the usable pairs leave; each break is named in the reason of
// the row of the first section after it (rows by z) and in the line.
StackSplit FindSplits(const std::vector<StackSectionFile> &sections,
                      const std::vector<NeighbourPair> &pairs, const std::vector<PairUse> &uses,
                      std::vector<SectionReport> *rows);

#endif  // PAIRREG_STACK_PAIR_REFUTATION_H
