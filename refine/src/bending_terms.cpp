// bending_terms.cpp -- the differences and twists that make up the bending penalty.
#include "bending_terms.h"

namespace pairreg {

namespace {

constexpr double kCurvatureShare = 0.8;  // of the second differences and twists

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

double BendingEnergy(const std::vector<Term> &terms, const std::vector<double> &x,
                     const std::vector<double> &y) {
  double sum = 0.0;
  for (const Term &term : terms) {
    const double tx = TermValue(term, x), ty = TermValue(term, y);
    sum += tx * tx + ty * ty;
  }
  return 0.5 * sum;
}

}  // namespace pairreg
