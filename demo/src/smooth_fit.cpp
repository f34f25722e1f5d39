// smooth_fit.cpp -- normal equations of a Legendre basis, solved by Cholesky.
#include "smooth_fit.h"

#include <algorithm>
#include <cmath>

namespace demopair {

namespace {

// A stack's shared deformation is as smooth as one section's: a few waves
// over the side, which a polynomial of this degree follows to a small
// fraction of their amplitude.
constexpr int kSmoothDegree = 8;
constexpr int kTerms = (kSmoothDegree + 1) * (kSmoothDegree + 2) / 2;

// Legendre polynomials P0 .. Pn at t, well conditioned on [-1, 1].
void Legendre(double t, double *p) {
  p[0] = 1;
  p[1] = t;
  for (int n = 1; n < kSmoothDegree; ++n) p[n + 1] = ((2 * n + 1) * t * p[n] - n * p[n - 1]) / (n + 1);
}

// Solves the symmetric positive definite system in place; false when singular.
bool Cholesky(std::vector<double> a, int n, const std::vector<double> &b, std::vector<double> *x) {
  for (int j = 0; j < n; ++j) {
    double d = a[j * n + j];
    for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
    if (!(d > 1e-12 * std::max(1.0, std::fabs(a[j * n + j])))) return false;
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

SmoothFit::SmoothFit(double left, double top, double right, double bottom)
    : centreX_((left + right) / 2), centreY_((top + bottom) / 2),
      halfX_(std::max(1.0, (right - left) / 2)), halfY_(std::max(1.0, (bottom - top) / 2)),
      normal_(kTerms * kTerms, 0.0), rightX_(kTerms, 0.0), rightY_(kTerms, 0.0) {}

std::vector<double> SmoothFit::Basis(double x, double y) const {
  double px[kSmoothDegree + 1], py[kSmoothDegree + 1];
  Legendre((x - centreX_) / halfX_, px);
  Legendre((y - centreY_) / halfY_, py);
  std::vector<double> basis;
  for (int total = 0; total <= kSmoothDegree; ++total)
    for (int i = 0; i <= total; ++i) basis.push_back(px[i] * py[total - i]);
  return basis;
}

void SmoothFit::Add(double x, double y, double dx, double dy) {
  const std::vector<double> b = Basis(x, y);
  for (int i = 0; i < kTerms; ++i) {
    for (int j = 0; j < kTerms; ++j) normal_[i * kTerms + j] += b[i] * b[j];
    rightX_[i] += b[i] * dx;
    rightY_[i] += b[i] * dy;
  }
}

bool SmoothFit::Solve() {
  return Cholesky(normal_, kTerms, rightX_, &coefficientsX_) &&
         Cholesky(normal_, kTerms, rightY_, &coefficientsY_);
}

void SmoothFit::At(double x, double y, double *dx, double *dy) const {
  const std::vector<double> b = Basis(x, y);
  *dx = *dy = 0;
  for (int i = 0; i < kTerms; ++i) {
    *dx += coefficientsX_[i] * b[i];
    *dy += coefficientsY_[i] * b[i];
  }
}

}  // namespace demopair
