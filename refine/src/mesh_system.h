// mesh_system.h -- the refinement's normal equations over a mesh's nodes, solved by conjugate gradient in time about linear in the nodes.
//
// Unknown 2 * node + c is coordinate c (0: x, 1: y) of node j * nodesX + i.
// Only nodes at most three rows and three columns apart are coupled (a
// cell's spline reads four by four nodes, the bending terms four in a
// line), so every node keeps a 7 x 7 block of 2 x 2 entries, found by
// arithmetic. The solve is a conjugate gradient preconditioned by the
// diagonal: the data term makes the system well conditioned, and a sparse
// Cholesky's fill on a 2-D mesh of this reach grew with the square of the
// nodes. Its products and dot products run over fixed blocks of nodes,
// each summed in order and the blocks added in order, so the step is the
// same whether the blocks run on one thread or on a pool's.
#ifndef PAIRREG_REFINE_MESH_SYSTEM_H
#define PAIRREG_REFINE_MESH_SYSTEM_H

#include <vector>

namespace pairreg {

class WorkerPool;

class MeshSystem {
 public:
  // Solve stops once the residual is `tolerance` times the right-hand
  // side's norm.
  MeshSystem(int nodesX, int nodesY, double tolerance = 1e-10);

  int Unknowns() const { return 2 * nodesX_ * nodesY_; }
  // Every entry back to zero.
  void Clear();
  // Adds v to entry (i, j) and so to (j, i); the two nodes lie within reach.
  void Add(int i, int j, double v);
  // Adds the 2 x 2 block (xx, xy; yx, yy) to the coordinates of nodes a
  // and b, and its transpose to b and a; a block of a node with itself is
  // symmetric and added once.
  void AddBlock(int a, int b, double xx, double xy, double yx, double yy);
  // The block to nodes a and b alone: callers that fill disjoint nodes'
  // rows may do so on threads of their own.
  void AddToBlock(int a, int b, double xx, double xy, double yx, double yy);
  double Diagonal(int i) const { return values_[Entry(i, i)]; }

  // Solves the system for `rhs` in place, on `pool` when given and the
  // mesh is large enough to gain from it; false when its diagonal is not
  // positive or the iteration fails. The entries stay as they were.
  bool Solve(std::vector<double> *rhs, WorkerPool *pool = nullptr);

 private:
  // Entry (i, j) of a node's block: neighbour slot, then 2 x 2.
  int Entry(int i, int j) const;
  struct Iteration;

  int nodesX_, nodesY_;
  double tolerance_;
  // Each node's column and row: Entry is called for every term added, and
  // a division per call cost more than the addition it served.
  std::vector<int> column_, row_;
  std::vector<double> values_;  // per node 7 x 7 neighbours of 2 x 2 entries, both triangles
};

}  // namespace pairreg

#endif  // PAIRREG_REFINE_MESH_SYSTEM_H
