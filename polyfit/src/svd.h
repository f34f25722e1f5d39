// svd.h -- internal to polyfit: the Golub-Reinsch singular value decomposition of a row-pointer matrix.
#ifndef POLYFIT_SVD_H
#define POLYFIT_SVD_H

namespace polyfit {

// Passes allowed per singular value; the last one only detects the failure,
// so a value gets at most kSvdMaxPasses - 1 QR sweeps.
constexpr int kSvdMaxPasses = 30;

// The line written to standard error for each singular value that has not
// converged after kSvdMaxPasses passes.
extern const char kSvdConvergenceFailure[];

// Factors the m x n matrix A (m row pointers, each row n doubles) as
// A = U * diag(w) * V^T. On return A holds U (m x n, its columns the left
// singular vectors), w the n singular values in the order the
// diagonalisation leaves them (not sorted), and V (n row pointers of n
// doubles, allocated by the caller) the right singular vectors as columns:
// V[j][k] is row j of the vector of w[k]. Every converged value is
// non-negative; for a value that did not converge the failure line goes to
// standard error and the decomposition goes on with the next one.
//
// m may be 0 (every w is 0 and V the identity). Returns true when done;
// returns false, with A, w and V untouched, only when the scratch vector of
// n doubles cannot be allocated.
bool svd(double **A, int m, int n, double *w, double **V);

}  // namespace polyfit

#endif  // POLYFIT_SVD_H
