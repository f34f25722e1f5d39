// affine_fit.cpp -- solves the affine least-squares normal equations and splits a 2 x 2 map into scales, shear and rotation.
#include "affine_fit.h"

#include <cmath>
#include <algorithm>

namespace demopair {

namespace {

long double Determinant3(const long double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Cramer's rule: the sums are of centred coordinates, so 3 x 3 is well conditioned.
void SolveColumn(const long double m[3][3], long double determinant, const long double rhs[3],
                 double out[3]) {
  for (int k = 0; k < 3; ++k) {
    long double replaced[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) replaced[r][c] = c == k ? rhs[r] : m[r][c];
    out[k] = static_cast<double>(Determinant3(replaced) / determinant);
  }
}

}  // namespace

void AffineFit::Add(double fromX, double fromY, double toX, double toY) {
  if (!started_) {
    started_ = true;
    originX_ = fromX;
    originY_ = fromY;
  }
  const long double v[3] = {fromX - originX_, fromY - originY_, 1.0L};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) sums_[r][c] += v[r] * v[c];
    toSums_[0][r] += toX * v[r];
    toSums_[1][r] += toY * v[r];
  }
}

bool AffineFit::Solve(double affine[6]) const {
  const long double determinant = Determinant3(sums_);
  const long double scale = sums_[0][0] * sums_[1][1] * sums_[2][2];
  if (!started_ || !(std::fabs(static_cast<double>(determinant)) > 1e-9 * static_cast<double>(scale)))
    return false;
  double x[3], y[3];
  SolveColumn(sums_, determinant, toSums_[0], x);
  SolveColumn(sums_, determinant, toSums_[1], y);
  // Back from the centred coordinates.
  affine[0] = x[0];
  affine[1] = x[1];
  affine[2] = x[2] - x[0] * originX_ - x[1] * originY_;
  affine[3] = y[0];
  affine[4] = y[1];
  affine[5] = y[2] - y[0] * originX_ - y[1] * originY_;
  return true;
}

AffineShape InverseShape(const double affine[6]) {
  const double det = affine[0] * affine[4] - affine[1] * affine[3];
  // The inverse of [[a, b], [c, d]] is [[d, -b], [-c, a]] / det.
  const double a = affine[4] / det, b = -affine[1] / det, c = -affine[3] / det, d = affine[0] / det;
  // Singular values from the two invariants of M^T M.
  const double frobenius = a * a + b * b + c * c + d * d, area = std::fabs(a * d - b * c);
  const double spread = std::sqrt(std::max(0.0, frobenius * frobenius - 4.0 * area * area));
  AffineShape shape;
  shape.scaleLargest = std::sqrt(0.5 * (frobenius + spread));
  shape.scaleSmallest = area / shape.scaleLargest;
  // A right angle at 45 degrees to the principal axes turns the most.
  shape.shearDegrees =
      std::max(0.0, 90.0 - 2.0 * std::atan2(shape.scaleSmallest, shape.scaleLargest) * 180.0 / M_PI);
  shape.mirrored = a * d - b * c < 0.0;
  shape.rotationDegrees = shape.mirrored ? std::atan2(c + b, a - d) * 180.0 / M_PI
                                         : std::atan2(c - b, a + d) * 180.0 / M_PI;
  return shape;
}

}  // namespace demopair
