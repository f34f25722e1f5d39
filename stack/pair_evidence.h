// pair_evidence.h -- what each registered pair says about its two sections: usable or left out, and its correspondences for the solve.
#ifndef PAIRREG_STACK_PAIR_EVIDENCE_H
#define PAIRREG_STACK_PAIR_EVIDENCE_H

#include <pairreg/stacksolve.h>

#include <string>
#include <vector>

#include "neighbour_pairs.h"
#include "pair_outcome.h"

// A pair registered with a correlation below this matched nothing real:
// neighbouring sections give well above it, a section of noise well below.
constexpr double kLeastPairCorrelation = 0.25;

// A pair that correlates below kLeastPairCorrelation but at least this is
// still far from noise (about 0.02): it is used where it alone holds the
// stack together.
constexpr double kLeastBridgeCorrelation = 0.1;

struct PairUse {
  bool usable = false;
  bool bridge = false;       // used only because the stack would split without it
  std::string whyNot;        // why it is left out
  std::string note;          // why it is used after all, "" when plainly usable
  double correlation = NAN;
  int correspondences = 0;   // handed to the solve, once it has read the map
};

// Each pair's use from its registration's outcome. A pair below the
// correlation cut but above kLeastBridgeCorrelation is used after all
// where it joins pieces of the stack that no usable pair joins, the best
// correlated first.
std::vector<PairUse> JudgePairs(const std::vector<PairOutcome> &outcomes,
                                const std::vector<NeighbourPair> &pairs,
                                const std::vector<bool> &present);

// The correspondences of the usable pairs, read from their maps when the
// solve asks for a block's: node (i, j) of a's stack mesh of `level`
// against the point its pair map gives in b, where both are usable under
// the sections' masks. A map that cannot be read leaves its pair out.
class PairEvidence {
 public:
  PairEvidence(const std::vector<StackSectionFile> &sections,
               const std::vector<NeighbourPair> &pairs, const std::vector<BatchPair> &batchPairs,
               int level, std::vector<PairUse> *uses);

  void operator()(int z0, int z1, std::vector<pairreg::StackCorrespondence> *out);

  // Appends pair p's correspondences (none when its map cannot be read,
  // which leaves it out).
  void Read(int p, std::vector<pairreg::StackCorrespondence> *out);

 private:

  const std::vector<StackSectionFile> &sections_;
  const std::vector<NeighbourPair> &pairs_;
  const std::vector<BatchPair> &batchPairs_;
  int level_;
  std::vector<PairUse> &uses_;
  std::vector<std::vector<int>> pairsFrom_;  // the pairs of each a
};

#endif  // PAIRREG_STACK_PAIR_EVIDENCE_H
