// robust_scale.cpp -- medians and the Gaussian spreads they stand for.
#include "robust_scale.h"

#include <algorithm>
#include <cmath>

double MedianOf(std::vector<double> values) {
  if (values.empty()) return NAN;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle] + *std::max_element(values.begin(), values.begin() + middle)) / 2;
}

double RobustScale(std::vector<double> lengths, int dimensions) {
  if (lengths.empty()) return 0;
  // The median of |N(0, 1)| is 0.6745; of a 2-D one's length, sqrt(2 ln 2).
  const double medianOfUnit = dimensions == 1 ? 0.6744897501960817 : std::sqrt(2 * std::log(2.0));
  return MedianOf(std::move(lengths)) / medianOfUnit;
}
