// block_system.h -- a block's normal equations, one matrix shared by the x and the y of the positions, solved by preconditioned conjugate gradient.
//
// The x and y residuals of every term have the same coefficients, so the
// two coordinates decouple into two systems with one matrix. The pattern
// is built once per block; reweighting only refills its values.
#ifndef PAIRREG_STACKSOLVE_BLOCK_SYSTEM_H
#define PAIRREG_STACKSOLVE_BLOCK_SYSTEM_H

#include <memory>
#include <vector>

#include "mesh_terms.h"
#include "section_preconditioner.h"

namespace pairreg {

class BlockSystem {
 public:
  // unknownOf[node] is the node's unknown, or -1 for a node held where it
  // is; `meshes` are the free sections among the unknowns.
  BlockSystem(const std::vector<SolveTerm> &terms, std::vector<int> unknownOf,
              const std::vector<MeshSpan> &meshes, int unknowns);
  ~BlockSystem();
  BlockSystem(const BlockSystem &) = delete;
  BlockSystem &operator=(const BlockSystem &) = delete;

  // Solves for the unknown nodes with each term's weight times scale[t],
  // the held nodes read from x, y, starting from x, y; false when the
  // iteration fails.
  bool Solve(const std::vector<SolveTerm> &terms, const std::vector<double> &scale,
             std::vector<double> *x, std::vector<double> *y);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_BLOCK_SYSTEM_H
