// plot_ticks.cpp -- steps of 1, 2 or 5 times a power of ten, as a person would mark an axis.
#include "plot_ticks.h"

#include <cmath>
#include <cstdio>

namespace pictures {
namespace {

// The smallest of 1, 2 and 5 times a power of ten that is at least `raw`.
double RoundStep(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0})
    if (factor * power >= raw * (1 - 1e-9)) return factor * power;
  return 10 * power;
}

}  // namespace

ValueAxis RoundValueAxis(double largest, int wanted) {
  if (!(largest > 0) || !std::isfinite(largest)) return {0.5, 1.0, 1};
  const double step = RoundStep(largest / wanted);
  const double top = std::ceil(largest / step * (1 - 1e-9)) * step;
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return {step, top, decimals};
}

int RoundIndexStep(int count, int wanted) {
  if (count <= wanted) return 1;
  return static_cast<int>(RoundStep(static_cast<double>(count) / wanted));
}

std::string TickLabel(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // Past ten characters a label runs into the next; the exponent form fits.
  if (std::string(text).size() > 10) std::snprintf(text, sizeof text, "%.2g", value);
  return text;
}

}  // namespace pictures
