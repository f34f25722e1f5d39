// svd_accumulate.cpp -- phases 2 and 3 of svd: the Householder reflectors left in A accumulated into V and U.
#include <algorithm>

#include "svd_phases.h"

namespace polyfit {

void AccumulateRightTransforms(double *const *A, int n, const double *e,
                               double **V) {
  V[n - 1][n - 1] = 1.0;
  for (int i = n - 2; i >= 0; --i) {
    const int l = i + 1;
    const double g = e[l];
    // e[l] is non-zero only when row i was reflected, which needs i < m:
    // rows of A past the last are never read here.
    if (g != 0.0) {
      // Two divisions in this order, not one by the product, which could
      // underflow.
      for (int j = l; j < n; ++j) V[j][i] = (A[i][j] / A[i][l]) / g;
      for (int j = l; j < n; ++j) {
        double dot = 0.0;
        for (int k = l; k < n; ++k) dot += A[i][k] * V[k][j];
        for (int k = l; k < n; ++k) V[k][j] += dot * V[k][i];
      }
    }
    for (int j = l; j < n; ++j) V[i][j] = V[j][i] = 0.0;
    V[i][i] = 1.0;
  }
}

void AccumulateLeftTransforms(double **A, int m, int n, const double *w) {
  for (int i = std::min(m, n) - 1; i >= 0; --i) {
    const int l = i + 1;
    for (int j = l; j < n; ++j) A[i][j] = 0.0;
    if (w[i] != 0.0) {
      const double g = 1.0 / w[i];
      for (int j = l; j < n; ++j) {
        double dot = 0.0;
        for (int k = l; k < m; ++k) dot += A[k][i] * A[k][j];
        const double f = (dot / A[i][i]) * g;
        for (int k = i; k < m; ++k) A[k][j] += f * A[k][i];
      }
      for (int j = i; j < m; ++j) A[j][i] = A[j][i] * g;
    } else {
      for (int j = i; j < m; ++j) A[j][i] = 0.0;
    }
    A[i][i] = A[i][i] + 1.0;
  }
}

}  // namespace polyfit
