// mesh_terms.h -- the energy's terms over a block's nodes: correspondences, each mesh's stretch and bending, the anchor and the gauge.
//
// Each present section's nodes are followed by two linear nodes: the x of
// the first is dX/dx and its y dY/dx, the second's the same along y. They
// are the section's own linear shape, which the stretch holds each cell
// to: a section may turn, scale or shear as its correspondences say at no
// cost, while the gauge keeps the mean of those shapes over the block at
// the mean of the coarse transforms' linear parts.
#ifndef PAIRREG_STACKSOLVE_MESH_TERMS_H
#define PAIRREG_STACKSOLVE_MESH_TERMS_H

#include <vector>

#include <pairreg/stacksolve.h>

namespace pairreg {

// A squared residual weight * |sum c[i] P(node[i]) - target|^2, the same
// coefficients for the x and the y of the positions; its nodes and
// coefficients lie in the pool from `first` on.
struct Term {
  int first = 0;
  int count = 0;
  double targetX = 0;
  double targetY = 0;
  double weight = 0;
};

class TermPool {
 public:
  void Add(const int *nodes, const double *c, int count, double targetX, double targetY,
           double weight);
  const std::vector<Term> &Terms() const { return terms_; }
  const int *Nodes(const Term &t) const { return node_.data() + t.first; }
  const double *Coefficients(const Term &t) const { return c_.data() + t.first; }
  // The residual's two components at positions x, y.
  void Residual(const Term &t, const std::vector<double> &x, const std::vector<double> &y,
                double *rx, double *ry) const;

 private:
  std::vector<Term> terms_;
  std::vector<int> node_;
  std::vector<double> c_;
};

// Nodes of a section in a block: its mesh and its two linear nodes.
inline int NodesOf(const StackSection &section) { return section.nodesX * section.nodesY + 2; }

// Where the coarse transform puts pixel (px, py).
void CoarsePlace(const StackAffine &coarse, double px, double py, double *x, double *y);

// The section's nodes where its coarse transform puts them.
void AppendCoarseNodes(const StackSection &section, double spacing, std::vector<double> *x,
                       std::vector<double> *y);

// Stretch, bending and anchor terms of one mesh whose first node is `first`.
void AppendMeshTerms(const StackSection &section, int first, const StackSolveSettings &settings,
                     TermPool *pool);

// Holds the mean linear shape of the sections (first node of each in
// `firsts`) at their coarse transforms' mean.
void AppendGauge(const std::vector<const StackSection *> &sections, const std::vector<int> &firsts,
                 TermPool *pool);

// Adds the correspondence's term, a's first node `firstA` and b's
// `firstB`; false when q lies outside b's mesh, where no node says where
// it goes.
bool AppendCorrespondence(const StackCorrespondence &match, const StackSection &a, int firstA,
                          const StackSection &b, int firstB, double spacing, double weight,
                          TermPool *pool);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_MESH_TERMS_H
