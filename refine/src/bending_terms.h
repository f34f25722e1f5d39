// bending_terms.h -- the mesh's bending penalty as linear terms over node positions, the same for x and y.
//
// Third differences along rows and columns hold the mesh to a smooth shape
// without pulling a curved deformation straight, which second differences
// do, most of all at the image's edges where the data is thin; weaker
// second differences and each cell's twist keep the corners and
// noise-driven shears in check.
#ifndef PAIRREG_REFINE_BENDING_TERMS_H
#define PAIRREG_REFINE_BENDING_TERMS_H

#include <vector>

namespace pairreg {

struct Term {
  int node[4];
  double c[4];
  int count;
};

// The terms of a mesh of nx by ny nodes, node index j * nx + i.
std::vector<Term> BendingTerms(int nx, int ny);

inline double TermValue(const Term &term, const std::vector<double> &v) {
  double sum = 0.0;
  for (int a = 0; a < term.count; ++a) sum += term.c[a] * v[term.node[a]];
  return sum;
}

// Half the sum of the squared terms over both coordinates.
double BendingEnergy(const std::vector<Term> &terms, const std::vector<double> &x,
                     const std::vector<double> &y);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_BENDING_TERMS_H
