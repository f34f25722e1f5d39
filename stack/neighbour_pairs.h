// neighbour_pairs.h -- which sections are registered to which: every present section to those 1 .. k places further on.
#ifndef PAIRREG_STACK_NEIGHBOUR_PAIRS_H
#define PAIRREG_STACK_NEIGHBOUR_PAIRS_H

#include <string>
#include <vector>

#include "batch_list.h"
#include "stack_sections.h"

struct NeighbourPair {
  int a = 0, b = 0;  // z of the moving section and of its reference, a < b
};

// Each present section a with each present b = a + 1 .. a + k, in order of
// a then b. Where lost sections leave a present section no partner within
// k places although others follow, it is paired with the next present one,
// so that a gap never splits the stack.
std::vector<NeighbourPair> PlanNeighbourPairs(const std::vector<StackSectionFile> &sections, int k);

// "<stem a>--<stem b>": the name of a pair's maps.
std::string PairName(const StackSectionFile &a, const StackSectionFile &b);

// The pairs as a batch registers them: maps into `pairsDir`, initial maps
// from `initialDir` (both named by PairName), masks as the list gives them.
std::vector<BatchPair> BatchPairsOf(const std::vector<StackSectionFile> &sections,
                                    const std::vector<NeighbourPair> &pairs,
                                    const std::string &initialDir, const std::string &pairsDir);

#endif  // PAIRREG_STACK_NEIGHBOUR_PAIRS_H
