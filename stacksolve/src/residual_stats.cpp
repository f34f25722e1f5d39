// residual_stats.cpp -- percentiles by nearest rank over a sorted copy.
#include "residual_stats.h"

#include <algorithm>
#include <cmath>

namespace pairreg {

// Reduces residual lengths to summary figures, over a whole section or split by partner section.
// Both functions take the list by value because they sort it, then read percentile, largest and
// median off the sorted order.
void FillResidualStats(std::vector<double> residuals, SolvedSection *section) {
  section->correspondences = static_cast<int>(residuals.size());
  // With no residuals only the count is written, which keeps the division by n and the index n - 1
  // below valid.
  if (residuals.empty()) return;
  std::sort(residuals.begin(), residuals.end());
  double squares = 0;
  for (double r : residuals) squares += r * r;
  const std::size_t n = residuals.size();
  section->rms = std::sqrt(squares / n);
  // The rank counts from 1, hence the - 1: 30 residuals give ceil(28.5) = 29, so index 28, and a
  // single one gives index 0.
  section->p95 = residuals[static_cast<std::size_t>(std::ceil(0.95 * n)) - 1];
  section->largest = residuals.back();
}

std::vector<PairResiduals> PairResidualStats(int a, std::vector<std::pair<int, double>> residuals,
                                             double huberScale) {
  std::sort(residuals.begin(), residuals.end());
  std::vector<PairResiduals> pairs;
  for (std::size_t first = 0; first < residuals.size();) {
    std::size_t end = first;
    PairResiduals pair;
    pair.sectionA = a;
    pair.sectionB = residuals[first].first;
    pair.huberScale = huberScale;
    double squares = 0;
    for (; end < residuals.size() && residuals[end].first == pair.sectionB; ++end) {
      squares += residuals[end].second * residuals[end].second;
      pair.beyondHuber += residuals[end].second > huberScale;
    }
    const std::size_t n = end - first;
    pair.correspondences = static_cast<int>(n);
    pair.rms = std::sqrt(squares / n);
    // Sorted by b, then by length: the median lies in the middle of the run.
    const std::size_t mid = first + n / 2;
    // A run of 4 starting at index 10 has mid 12 and averages entries 11 and 12; a run of 3 takes
    // entry 11 alone.
    pair.median = n % 2 ? residuals[mid].second : (residuals[mid - 1].second + residuals[mid].second) / 2;
    pairs.push_back(pair);
    first = end;
  }
  return pairs;
}

}  // namespace pairreg
