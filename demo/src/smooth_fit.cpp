// smooth_fit.cpp -- normal equations of a Legendre basis, solved by Cholesky.
#include "smooth_fit.h"

#include <algorithm>
#include <cmath>

namespace demopair {

namespace {

// Legendre polynomials P0 .. P`degree` at t, well conditioned on [-1, 1].
void Legendre(double t, int degree, double *p) {
  p[0] = 1;
  p[1] = t;
  for (int n = 1; n < degree; ++n) p[n + 1] = ((2 * n + 1) * t * p[n] - n * p[n - 1]) / (n + 1);
}

// Solves the symmetric positive definite system in place; false when singular.
bool Cholesky(std::vector<double> a, int n, const std::vector<double> &b, std::vector<double> *x) {
  for (int j = 0; j < n; ++j) {
    double d = a[j * n + j];
    for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
    if (!(d > 0)) return false;
    a[j * n + j] = std::sqrt(d);
    for (int i = j + 1; i < n; ++i) {
      double s = a[i * n + j];
      for (int k = 0; k < j; ++k) s -= a[i * n + k] * a[j * n + k];
      a[i * n + j] = s / a[j * n + j];
    }
  }
  x->assign(b.begin(), b.end());
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k) (*x)[i] -= a[i * n + k] * (*x)[k];
    (*x)[i] /= a[i * n + i];
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k) (*x)[i] -= a[k * n + i] * (*x)[k];
    (*x)[i] /= a[i * n + i];
  }
  return true;
}

}  // namespace

SmoothFit::SmoothFit(int degree, double left, double top, double right, double bottom)
    : degree_(std::clamp(degree, 0, kMostSmoothDegree)),
      terms_((degree_ + 1) * (degree_ + 2) / 2),
      centreX_((left + right) / 2), centreY_((top + bottom) / 2),
      halfX_(std::max(1.0, (right - left) / 2)), halfY_(std::max(1.0, (bottom - top) / 2)),
      normal_(terms_ * terms_, 0.0), rightX_(terms_, 0.0), rightY_(terms_, 0.0) {}

std::vector<double> SmoothFit::Basis(double x, double y) const {
  double px[kMostSmoothDegree + 1], py[kMostSmoothDegree + 1];
  Legendre((x - centreX_) / halfX_, degree_, px);
  Legendre((y - centreY_) / halfY_, degree_, py);
  std::vector<double> basis;
  for (int total = 0; total <= degree_; ++total)
    for (int i = 0; i <= total; ++i) basis.push_back(px[i] * py[total - i]);
  return basis;
}

void SmoothFit::Add(double x, double y, double dx, double dy) {
  const std::vector<double> b = Basis(x, y);
  for (int i = 0; i < terms_; ++i) {
    for (int j = 0; j < terms_; ++j) normal_[i * terms_ + j] += b[i] * b[j];
    rightX_[i] += b[i] * dx;
    rightY_[i] += b[i] * dy;
  }
}

// A touch of ridge keeps the terms the points do not fix (few distinct
// points, as when every section covers the same grid) at nothing.
bool SmoothFit::Solve() {
  std::vector<double> normal = normal_;
  double trace = 0;
  for (int i = 0; i < terms_; ++i) trace += normal[i * terms_ + i];
  for (int i = 0; i < terms_; ++i) normal[i * terms_ + i] += 1e-9 * trace / terms_;
  return Cholesky(normal, terms_, rightX_, &coefficientsX_) &&
         Cholesky(normal, terms_, rightY_, &coefficientsY_);
}

void SmoothFit::At(double x, double y, double *dx, double *dy) const {
  const std::vector<double> b = Basis(x, y);
  *dx = *dy = 0;
  for (int i = 0; i < terms_; ++i) {
    *dx += coefficientsX_[i] * b[i];
    *dy += coefficientsY_[i] * b[i];
  }
}

}  // namespace demopair
