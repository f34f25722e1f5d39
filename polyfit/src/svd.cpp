// svd.cpp -- the decomposition's entry: owns the superdiagonal scratch vector and runs the four phases in order.
#include "svd.h"

#include <cstdlib>

#include "svd_phases.h"

namespace polyfit {

const char kSvdConvergenceFailure[] = "Convergence failure in svd()\n";

bool svd(double **A, int m, int n, double *w, double **V) {
  if (n <= 0) return true;  // no columns: nothing to factor
  double *e = static_cast<double *>(std::malloc(static_cast<size_t>(n) * sizeof(double)));
  if (e == nullptr) return false;
  const double anorm = ReduceToBidiagonal(A, m, n, w, e);
  AccumulateRightTransforms(A, n, e, V);
  AccumulateLeftTransforms(A, m, n, w);
  Diagonalize(A, m, n, w, e, V, anorm);
  std::free(e);
  return true;
}

}  // namespace polyfit
