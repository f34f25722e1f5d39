// mesh_system.h -- the refinement's normal equations over a mesh's nodes, solved by sparse Cholesky in time about linear in the nodes.
//
// Unknown 2 * node + c is coordinate c (0: x, 1: y) of node j * nodesX + i.
// Only nodes at most three rows and three columns apart are coupled (a
// cell's spline reads four by four nodes, the bending terms four in a
// line), so the pattern is fixed by the mesh's shape: it is ordered
// (approximate minimum degree) and analysed once, and every solve only
// factorises the values.
#ifndef PAIRREG_REFINE_MESH_SYSTEM_H
#define PAIRREG_REFINE_MESH_SYSTEM_H

#include <memory>
#include <vector>

namespace pairreg {

class MeshSystem {
 public:
  MeshSystem(int nodesX, int nodesY);
  ~MeshSystem();
  MeshSystem(const MeshSystem &) = delete;
  MeshSystem &operator=(const MeshSystem &) = delete;

  int Unknowns() const;
  // Every entry back to zero, the pattern kept.
  void Clear();
  // Adds v to entry (i, j) and so to (j, i); the two nodes lie within reach.
  void Add(int i, int j, double v);
  double Diagonal(int i) const;

  // Solves the system for `rhs` in place; false when it is not positive
  // definite. The entries stay as they were.
  bool Solve(std::vector<double> *rhs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pairreg

#endif  // PAIRREG_REFINE_MESH_SYSTEM_H
