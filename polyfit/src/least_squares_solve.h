// least_squares_solve.h -- minimum-norm least-squares solution from a decomposition A = U diag(w) V^T.
#ifndef POLYFIT_LEAST_SQUARES_SOLVE_H
#define POLYFIT_LEAST_SQUARES_SOLVE_H

namespace polyfit {

// Relative threshold under which a singular value counts as zero: well
// above the rounding of the decomposition (about 1e-16 of the largest),
// well below any scale the scaled terms of a real fit reach.
constexpr double kSingularValueCutoff = 1e-11;

// Sets to 0.0 every w[j] strictly below kSingularValueCutoff times the
// largest of 0.0 and all w[j].
void DiscardSmallSingularValues(double *w, int n);

// coeffs[k] = sum over j of V[k][j] * t[j] for k < n, where
// t[j] = (sum over i of U[i][j] * b[i]) / w[j], or 0 when w[j] is 0: the
// minimum-norm least-squares solution of A c = b without the discarded
// directions. U is m x n, V n x n, t is n doubles of scratch.
void SolveMinimumNorm(double *const *U, const double *w, double *const *V,
                      int m, int n, const double *b, double *t,
                      double *coeffs);

}  // namespace polyfit

#endif  // POLYFIT_LEAST_SQUARES_SOLVE_H
