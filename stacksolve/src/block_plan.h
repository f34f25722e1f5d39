// block_plan.h -- how a long stack is cut into overlapping blocks whose seams agree.
#ifndef PAIRREG_STACKSOLVE_BLOCK_PLAN_H
#define PAIRREG_STACKSOLVE_BLOCK_PLAN_H

#include <vector>

namespace pairreg {

// Sections [z0, heldEnd) are held at the previous block's solution, and
// [heldEnd, settledEnd) are final once the block is solved; the rest,
// [settledEnd, z1), is solved again by the next block, which starts at
// settledEnd - k.
struct BlockRange {
  int z0;
  int heldEnd;
  int settledEnd;
  int z1;
};

// `reach` is k, the largest distance between matched sections. A settled
// section's partners up to k on either side are in its block, so the plan
// needs overlap >= 2 k and blockSections > overlap.
std::vector<BlockRange> PlanBlocks(int sections, int reach, int blockSections, int overlap);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_BLOCK_PLAN_H
