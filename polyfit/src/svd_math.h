// svd_math.h -- the scalar rules of the decomposition: safe length, sign transfer and the negligibility test.
#ifndef POLYFIT_SVD_MATH_H
#define POLYFIT_SVD_MATH_H

#include <cmath>

namespace polyfit {

// sqrt(a^2 + b^2) without overflow or destructive underflow: the larger
// magnitude is factored out, so the square taken is of a ratio at most 1.
// SafeLength(0, 0) is 0 and SafeLength(a, 0) is |a|.
inline double SafeLength(double a, double b) {
  const double p = std::fabs(a);
  const double q = std::fabs(b);
  if (p > q) {
    const double ratio = q / p;
    return ratio == 0.0 ? p : p * std::sqrt(1.0 + ratio * ratio);
  }
  if (q == 0.0) return 0.0;
  const double ratio = p / q;
  return ratio == 0.0 ? q : q * std::sqrt(1.0 + ratio * ratio);
}

// |a| with the sign of b; b == 0 (of either sign) counts as positive.
inline double SignOf(double a, double b) {
  return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

// A value is negligible when adding it to the matrix norm estimate does not
// change the norm in double precision: relative to the largest entry of the
// bidiagonal form it lies below the rounding unit.
inline bool IsNegligible(double x, double anorm) {
  return std::fabs(x) + anorm == anorm;
}

}  // namespace polyfit

#endif  // POLYFIT_SVD_MATH_H
