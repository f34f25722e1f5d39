// svd_diagonalize.cpp -- phase 4 of svd: implicitly shifted QR sweeps until the bidiagonal form is diagonal.
#include <cstdio>

#include "svd.h"
#include "svd_math.h"
#include "svd_phases.h"

namespace polyfit {
namespace {

// Rotates columns j and i of the rows x cols matrix M by the Givens pair (c, s).
void RotateColumns(double **M, int rows, int j, int i, double c, double s) {
  for (int r = 0; r < rows; ++r) {
    const double a = M[r][j];
    const double b = M[r][i];
    M[r][j] = a * c + b * s;
    M[r][i] = b * c - a * s;
  }
}

// Searches upward from k for the top l of the unreduced block that ends at
// k. Sets `cancel` when the block is cut off by a negligible w[l - 1]
// rather than a negligible e[l]. e[0] is 0 by construction, so the search
// ends at l = 0 for any finite or infinite anorm; it is stopped there
// explicitly because a NaN anorm would make even that test fail and send
// the search on to w[-1].
int FindSplit(const double *w, const double *e, int k, double anorm,
              bool &cancel) {
  for (int l = k; l > 0; --l) {
    if (IsNegligible(e[l], anorm)) {
      cancel = false;
      return l;
    }
    if (IsNegligible(w[l - 1], anorm)) {
      cancel = true;
      return l;
    }
  }
  cancel = false;
  return 0;
}

// With w[l - 1] negligible, chases e[l] down the block by rotations with
// row l - 1 until it is negligible, applying them to the columns of U.
void CancelSuperdiagonal(double **A, int m, double *w, double *e, int l,
                         int k, double anorm) {
  double c = 0.0;
  double s = 1.0;
  for (int i = l; i <= k; ++i) {
    const double f = s * e[i];
    e[i] = c * e[i];
    if (IsNegligible(f, anorm)) break;
    const double g = w[i];
    double h = SafeLength(f, g);
    w[i] = h;
    h = 1.0 / h;
    c = g * h;
    s = -f * h;
    RotateColumns(A, m, l - 1, i, c, s);
  }
}

// The shift from the bottom 2 x 2 minor of the block l .. k, returned as
// the first element f of the implicit QR step (its partner is e[l + 1]).
double ShiftedStart(const double *w, const double *e, int l, int k) {
  const double x = w[l];
  const double y = w[k - 1];
  const double z = w[k];
  const double g0 = e[k - 1];
  const double h = e[k];
  double f = ((y - z) * (y + z) + (g0 - h) * (g0 + h)) / (2.0 * h * y);
  const double g = SafeLength(f, 1.0);
  f = ((x - z) * (x + z) + h * ((y / (f + SignOf(g, f))) - h)) / x;
  return f;
}

// One implicitly shifted QR sweep over the block l .. k (l < k), chasing
// the bulge down with Givens rotations applied to V and to U.
void QrSweep(double **A, int m, int n, double *w, double *e, double **V,
             int l, int k) {
  double f = ShiftedStart(w, e, l, k);
  double x = w[l];
  double c = 1.0;
  double s = 1.0;
  for (int j = l; j < k; ++j) {
    const int i = j + 1;
    double g = e[i];
    double y = w[i];
    double h = s * g;
    g = c * g;
    double z = SafeLength(f, h);
    e[j] = z;
    c = f / z;
    s = h / z;
    f = x * c + g * s;
    g = g * c - x * s;
    h = y * s;
    y = y * c;
    RotateColumns(V, n, j, i, c, s);
    z = SafeLength(f, h);
    w[j] = z;
    // A zero length leaves the rotation as it was: any rotation annihilates a zero vector.
    if (z != 0.0) {
      z = 1.0 / z;
      c = f * z;
      s = h * z;
    }
    f = c * g + s * y;
    x = c * y - s * g;
    RotateColumns(A, m, j, i, c, s);
  }
  e[l] = 0.0;
  e[k] = f;
  w[k] = x;
}

// Makes w[k] converge, at most kSvdMaxPasses passes; returns false when it
// did not.
bool ConvergeValue(double **A, int m, int n, double *w, double *e, double **V,
                   int k, double anorm) {
  for (int pass = 1; pass <= kSvdMaxPasses; ++pass) {
    bool cancel = false;
    const int l = FindSplit(w, e, k, anorm, cancel);
    if (cancel) CancelSuperdiagonal(A, m, w, e, l, k, anorm);
    const double z = w[k];
    if (l == k) {
      // Singular values are made non-negative by flipping their right vector.
      if (z < 0.0) {
        w[k] = -z;
        for (int j = 0; j < n; ++j) V[j][k] = -V[j][k];
      }
      return true;
    }
    if (pass == kSvdMaxPasses) return false;
    QrSweep(A, m, n, w, e, V, l, k);
  }
  return false;
}

}  // namespace

void Diagonalize(double **A, int m, int n, double *w, double *e, double **V,
                 double anorm) {
  for (int k = n - 1; k >= 0; --k) {
    if (!ConvergeValue(A, m, n, w, e, V, k, anorm)) {
      std::fputs(kSvdConvergenceFailure, stderr);
    }
  }
}

}  // namespace polyfit
