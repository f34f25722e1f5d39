// fit_data.h -- correspondences for the fit tests and the mapping a coefficient vector describes.
#ifndef POLYFIT_TESTS_FIT_DATA_H
#define POLYFIT_TESTS_FIT_DATA_H

#include <array>
#include <vector>

namespace polyfit_test {

using Coeffs = std::array<double, 6>;

// Point correspondences as the parallel arrays Polyfit takes.
struct Correspondences {
  std::vector<double> srcX, srcY, dstX, dstY;
  int size() const { return static_cast<int>(srcX.size()); }
  void Add(double x, double y, double X, double Y) {
    srcX.push_back(x);
    srcY.push_back(y);
    dstX.push_back(X);
    dstY.push_back(Y);
  }
};

// The value at (x, y) of the mapping with coefficients c over the terms 1, x, y, xy, x^2, y^2.
inline double Evaluate(const Coeffs &c, double x, double y) {
  return c[0] + c[1] * x + c[2] * y + c[3] * x * y + c[4] * x * x + c[5] * y * y;
}

// Polyfit's result as two arrays of six.
struct Fit {
  Coeffs x{}, y{};
};

}  // namespace polyfit_test

#endif  // POLYFIT_TESTS_FIT_DATA_H
