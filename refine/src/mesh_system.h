// mesh_system.h -- the refinement's normal equations over a mesh's nodes, solved by conjugate gradient in time about linear in the nodes.
//
// Unknown 2 * node + c is coordinate c (0: x, 1: y) of node j * nodesX + i.
// Only nodes at most three rows and three columns apart are coupled (a
// cell's spline reads four by four nodes, the bending terms four in a
// line), so the pattern is fixed by the mesh's shape and built once. The
// solve is a conjugate gradient preconditioned by the diagonal: the data
// term makes the system well conditioned, and a sparse Cholesky's fill on
// a 2-D mesh of this reach grew with the square of the nodes. It runs on
// one thread in a fixed order, so the step never depends on the threads.
#ifndef PAIRREG_REFINE_MESH_SYSTEM_H
#define PAIRREG_REFINE_MESH_SYSTEM_H

#include <memory>
#include <vector>

namespace pairreg {

class MeshSystem {
 public:
  // Solve stops once the residual is `tolerance` times the right-hand
  // side's norm.
  MeshSystem(int nodesX, int nodesY, double tolerance = 1e-10);
  ~MeshSystem();
  MeshSystem(const MeshSystem &) = delete;
  MeshSystem &operator=(const MeshSystem &) = delete;

  int Unknowns() const;
  // Every entry back to zero, the pattern kept.
  void Clear();
  // Adds v to entry (i, j) and so to (j, i); the two nodes lie within reach.
  void Add(int i, int j, double v);
  double Diagonal(int i) const;

  // Solves the system for `rhs` in place; false when its diagonal is not
  // positive or the iteration fails. The entries stay as they were.
  bool Solve(std::vector<double> *rhs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pairreg

#endif  // PAIRREG_REFINE_MESH_SYSTEM_H
