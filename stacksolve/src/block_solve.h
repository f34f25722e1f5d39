// block_solve.h -- one block of the stack solved by iteratively reweighted least squares under the Huber loss.
#ifndef PAIRREG_STACKSOLVE_BLOCK_SOLVE_H
#define PAIRREG_STACKSOLVE_BLOCK_SOLVE_H

#include <map>
#include <string>
#include <vector>

#include <pairreg/stacksolve.h>

#include "block_plan.h"

namespace pairreg {

// A section's nodes in the frame.
struct Placement {
  std::vector<double> x;
  std::vector<double> y;
};

struct BlockWork {
  const std::vector<StackSection> *sections;
  const StackSolveSettings *settings;
  BlockRange range;
  std::vector<StackCorrespondence> matches;
  // From the previous block: the held sections and the unsettled ones,
  // by z; the latter start the solve where that block left them.
  std::map<int, Placement> carried;
};

// Solves the block. Fills `settled` with its sections [heldEnd, settledEnd)
// in z order and `carry` with what the next block needs. Returns "" or
// the one line that says which correspondence is invalid or that the
// solve failed.
std::string SolveBlock(BlockWork work, std::vector<SolvedSection> *settled,
                       std::map<int, Placement> *carry);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_BLOCK_SOLVE_H
