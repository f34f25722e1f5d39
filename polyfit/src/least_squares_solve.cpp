// least_squares_solve.cpp -- back-substitution through a singular value decomposition, dropping negligible values.
#include "least_squares_solve.h"

namespace polyfit {

void DiscardSmallSingularValues(double *w, int n) {
  double largest = 0.0;
  for (int j = 0; j < n; ++j) {
    if (w[j] > largest) largest = w[j];
  }
  // With w = {4, 1, 1e-12} the threshold is 4e-11 and only the last value is zeroed. When no value
  // is positive the threshold is 0, so zeros simply stay.
  const double threshold = largest * kSingularValueCutoff;
  for (int j = 0; j < n; ++j) {
    if (w[j] < threshold) w[j] = 0.0;
  }
}

void SolveMinimumNorm(double *const *U, const double *w, double *const *V,
                      int m, int n, const double *b, double *t,
                      double *coeffs) {
  for (int j = 0; j < n; ++j) {
    double projection = 0.0;
    // The exact comparison relies on DiscardSmallSingularValues having stored true zeros; dividing
    // by a tiny leftover value would blow rounding noise up into huge coefficients.
    if (w[j] != 0.0) {
      for (int i = 0; i < m; ++i) projection += U[i][j] * b[i];
      projection /= w[j];
    }
    t[j] = projection;
  }
  for (int k = 0; k < n; ++k) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += V[k][j] * t[j];
    coeffs[k] = sum;
  }
}

}  // namespace polyfit
