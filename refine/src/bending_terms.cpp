// bending_terms.cpp -- the differences and twists that make up the bending penalty.
#include "bending_terms.h"

#include <algorithm>
#include <cstddef>

namespace pairreg {

namespace {

constexpr double kCurvatureShare = 0.8;  // of the second differences and twists
// A cell with less of it usable holds a defect (a fold, a crack).
constexpr double kDefectShare = 0.9;

// The cells a term spans: between its first and last node along each
// axis, or the two cells beside a line of nodes.
bool ReachesDefect(const Term &term, const std::vector<double> &usable, int nx, int ny) {
  int i0 = nx, i1 = -1, j0 = ny, j1 = -1;
  for (int a = 0; a < term.count; ++a) {
    const int i = term.node[a] % nx, j = term.node[a] / nx;
    i0 = std::min(i0, i);
    i1 = std::max(i1, i);
    j0 = std::min(j0, j);
    j1 = std::max(j1, j);
  }
  const int cellsX = nx - 1, cellsY = ny - 1;
  const int cx0 = std::max(0, i1 > i0 ? i0 : i0 - 1), cx1 = std::min(cellsX - 1, i1 > i0 ? i1 - 1 : i0);
  const int cy0 = std::max(0, j1 > j0 ? j0 : j0 - 1), cy1 = std::min(cellsY - 1, j1 > j0 ? j1 - 1 : j0);
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx)
      if (usable[static_cast<std::size_t>(cy) * cellsX + cx] < kDefectShare) return true;
  return false;
}

}  // namespace

std::vector<Term> BendingTerms(int nx, int ny) {
  const double s = kCurvatureShare;
  std::vector<Term> terms;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int k = j * nx + i;
      if (i + 3 < nx) terms.push_back({{k, k + 1, k + 2, k + 3}, {-1, 3, -3, 1}, 4});
      if (j + 3 < ny) terms.push_back({{k, k + nx, k + 2 * nx, k + 3 * nx}, {-1, 3, -3, 1}, 4});
      if (i + 2 < nx) terms.push_back({{k, k + 1, k + 2, 0}, {s, -2 * s, s, 0}, 3});
      if (j + 2 < ny) terms.push_back({{k, k + nx, k + 2 * nx, 0}, {s, -2 * s, s, 0}, 3});
      if (i + 1 < nx && j + 1 < ny)
        terms.push_back({{k, k + 1, k + nx, k + nx + 1}, {s, -s, -s, s}, 4});
    }
  return terms;
}

void WeakenAtDefects(const std::vector<double> &usable, int nx, int ny, double weight,
                     std::vector<Term> *terms) {
  for (Term &term : *terms)
    if (ReachesDefect(term, usable, nx, ny)) term.weight = weight;
}

double BendingEnergy(const std::vector<Term> &terms, const std::vector<double> &x,
                     const std::vector<double> &y) {
  double sum = 0.0;
  for (const Term &term : terms) {
    const double tx = TermValue(term, x), ty = TermValue(term, y);
    sum += term.weight * (tx * tx + ty * ty);
  }
  return 0.5 * sum;
}

}  // namespace pairreg
