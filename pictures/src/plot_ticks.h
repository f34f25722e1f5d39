// plot_ticks.h -- round tick steps for a plot's axes, and their labels.
#ifndef PAIRREG_PLOT_TICKS_H
#define PAIRREG_PLOT_TICKS_H

#include <string>

namespace pictures {

// A value axis from 0 to `top` with a tick every `step`, labelled with
// `decimals` digits after the point.
struct ValueAxis {
  double step, top;
  int decimals;
};

// About `wanted` ticks of a step of 1, 2 or 5 times a power of ten, from 0
// up past `largest`; 0 to 1 when `largest` is not a positive number.
ValueAxis RoundValueAxis(double largest, int wanted);

// A whole step of 1, 2 or 5 times a power of ten giving at most about
// `wanted` ticks over `count` positions.
int RoundIndexStep(int count, int wanted);

std::string TickLabel(double value, int decimals);

}  // namespace pictures

#endif  // PAIRREG_PLOT_TICKS_H
