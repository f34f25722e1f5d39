// svd_bidiagonal.cpp -- phase 1 of svd: Householder reduction to upper bidiagonal form.
#include <algorithm>
#include <cmath>

#include "svd_math.h"
#include "svd_phases.h"

namespace polyfit {
namespace {

// Divides the vector element(first .. end-1) by its 1-norm, so that the sum
// of squares can neither overflow nor underflow, and turns it into the
// vector of the Householder reflector that maps it onto its first axis.
// Returns g, the first element after the reflection (over the scale), and
// sets scale and the reflector's h = f g - s. When the vector is all zero
// the scale is 0, g is 0 and nothing changes.
template <typename Element>
double MakeReflector(int first, int end, Element element, double &scale, double &h) {
  scale = 0.0;
  for (int k = first; k < end; ++k) scale += std::fabs(element(k));
  if (scale == 0.0) return 0.0;
  double s = 0.0;
  for (int k = first; k < end; ++k) {
    double &v = element(k);
    v = v / scale;
    s += v * v;
  }
  const double f = element(first);
  const double g = -SignOf(std::sqrt(s), f);
  h = f * g - s;
  element(first) = f - g;
  return g;
}

// Reflects rows i .. m-1 so that column i below the diagonal vanishes, and
// applies the reflector to columns i+1 .. n-1. Returns g and the scale as
// MakeReflector does.
double ReflectColumn(double **A, int m, int n, int i, double &scale) {
  double h = 0.0;
  const double g = MakeReflector(i, m, [&](int k) -> double & { return A[k][i]; }, scale, h);
  if (scale == 0.0) return g;
  for (int j = i + 1; j < n; ++j) {
    double dot = 0.0;
    for (int k = i; k < m; ++k) dot += A[k][i] * A[k][j];
    const double factor = dot / h;
    for (int k = i; k < m; ++k) A[k][j] += factor * A[k][i];
  }
  for (int k = i; k < m; ++k) A[k][i] = A[k][i] * scale;
  return g;
}

// Reflects columns i+1 .. n-1 so that row i right of the superdiagonal
// vanishes, and applies the reflector to rows i+1 .. m-1; e[i+1 .. n-1]
// serves as scratch for the reflector. Returns g and the scale as
// MakeReflector does.
double ReflectRow(double **A, int m, int n, int i, double *e, double &scale) {
  const int l = i + 1;
  double h = 0.0;
  const double g = MakeReflector(l, n, [&](int k) -> double & { return A[i][k]; }, scale, h);
  if (scale == 0.0) return g;
  for (int k = l; k < n; ++k) e[k] = A[i][k] / h;
  for (int j = l; j < m; ++j) {
    double dot = 0.0;
    for (int k = l; k < n; ++k) dot += A[j][k] * A[i][k];
    for (int k = l; k < n; ++k) A[j][k] += dot * e[k];
  }
  for (int k = l; k < n; ++k) A[i][k] = A[i][k] * scale;
  return g;
}

}  // namespace

double ReduceToBidiagonal(double **A, int m, int n, double *w, double *e) {
  double g = 0.0;
  double scale = 0.0;
  double anorm = 0.0;
  for (int i = 0; i < n; ++i) {
    // The superdiagonal element left by the row reflector of step i - 1.
    e[i] = scale * g;
    g = scale = 0.0;
    if (i < m) g = ReflectColumn(A, m, n, i, scale);
    w[i] = scale * g;
    g = scale = 0.0;
    if (i < m && i != n - 1) g = ReflectRow(A, m, n, i, e, scale);
    anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(e[i]));
  }
  return anorm;
}

}  // namespace polyfit
