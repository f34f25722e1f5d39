// svd_bidiagonal.cpp -- phase 1 of svd: Householder reduction to upper bidiagonal form.
#include <algorithm>
#include <cmath>

#include "svd_math.h"
#include "svd_phases.h"

namespace polyfit {
namespace {

// Reflects rows i .. m-1 so that column i below the diagonal vanishes, and
// applies the reflector to columns i+1 .. n-1. The column is divided by its
// 1-norm first so that the sum of squares can neither overflow nor
// underflow. Returns g, the new diagonal value divided by that scale, and
// stores the scale; both are 0 when the column segment is all zero.
double ReflectColumn(double **A, int m, int n, int i, double &scale) {
  scale = 0.0;
  for (int k = i; k < m; ++k) scale += std::fabs(A[k][i]);
  if (scale == 0.0) return 0.0;
  double s = 0.0;
  for (int k = i; k < m; ++k) {
    A[k][i] = A[k][i] / scale;
    s += A[k][i] * A[k][i];
  }
  const double f = A[i][i];
  const double g = -SignOf(std::sqrt(s), f);
  const double h = f * g - s;
  A[i][i] = f - g;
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
// serves as scratch for the reflector. Same scaling and result as
// ReflectColumn.
double ReflectRow(double **A, int m, int n, int i, double *e, double &scale) {
  const int l = i + 1;
  scale = 0.0;
  for (int k = l; k < n; ++k) scale += std::fabs(A[i][k]);
  if (scale == 0.0) return 0.0;
  double s = 0.0;
  for (int k = l; k < n; ++k) {
    A[i][k] = A[i][k] / scale;
    s += A[i][k] * A[i][k];
  }
  const double f = A[i][l];
  const double g = -SignOf(std::sqrt(s), f);
  const double h = f * g - s;
  A[i][l] = f - g;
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
