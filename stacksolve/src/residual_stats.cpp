// residual_stats.cpp -- percentiles by nearest rank over a sorted copy.
#include "residual_stats.h"

#include <algorithm>
#include <cmath>

namespace pairreg {

void FillResidualStats(std::vector<double> residuals, SolvedSection *section) {
  section->correspondences = static_cast<int>(residuals.size());
  if (residuals.empty()) return;
  std::sort(residuals.begin(), residuals.end());
  double squares = 0;
  for (double r : residuals) squares += r * r;
  const std::size_t n = residuals.size();
  section->rms = std::sqrt(squares / n);
  section->p95 = residuals[static_cast<std::size_t>(std::ceil(0.95 * n)) - 1];
  section->largest = residuals.back();
}

}  // namespace pairreg
