// block_plan.cpp -- overlapping blocks: each holds the k sections its predecessor settled last.
#include "block_plan.h"

#include <algorithm>

namespace pairreg {

std::vector<BlockRange> PlanBlocks(int sections, int reach, int blockSections, int overlap) {
  std::vector<BlockRange> plan;
  int z0 = 0;
  while (true) {
    const int z1 = std::min(z0 + blockSections, sections);
    const bool last = z1 == sections;
    const int heldEnd = plan.empty() ? z0 : z0 + reach;
    plan.push_back({z0, heldEnd, last ? z1 : z1 - overlap + reach, z1});
    if (last) return plan;
    z0 = z1 - overlap;
  }
}

}  // namespace pairreg
