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
  double weight = 1.0;
};

// The terms of a mesh of nx by ny nodes, node index j * nx + i.
std::vector<Term> BendingTerms(int nx, int ny);

// Sets to `weight` (above 0) the terms that reach into a defect: a cell
// of which less than 90 % is usable (`usable`: one share per cell,
// row-major, nx - 1 by ny - 1). Tissue torn or folded across a defect
// moves apart on its two sides; at full strength the bending would carry
// that step far into the good tissue around it. Every term keeps some
// strength, so nodes without data still follow their neighbours.
void WeakenAtDefects(const std::vector<double> &usable, int nx, int ny, double weight,
                     std::vector<Term> *terms);

inline double TermValue(const Term &term, const std::vector<double> &v) {
  double sum = 0.0;
  for (int a = 0; a < term.count; ++a) sum += term.c[a] * v[term.node[a]];
  return sum;
}

// Half the weighted sum of the squared terms over both coordinates.
double BendingEnergy(const std::vector<Term> &terms, const std::vector<double> &x,
                     const std::vector<double> &y);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_BENDING_TERMS_H
