// robust_scale.h -- the spread of residuals judged from their median, so that the outliers among them do not set it.
#ifndef PAIRREG_STACK_ROBUST_SCALE_H
#define PAIRREG_STACK_ROBUST_SCALE_H

#include <vector>

// The standard deviation per axis that Gaussian residuals with these
// lengths would have, from the lengths' median: for residuals of one
// dimension (|r|) or of two (vector lengths, Rayleigh). 0 when empty.
double RobustScale(std::vector<double> lengths, int dimensions);

// The median of the values, NAN when empty.
double MedianOf(std::vector<double> values);

#endif  // PAIRREG_STACK_ROBUST_SCALE_H
