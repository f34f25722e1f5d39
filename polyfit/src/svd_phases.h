// svd_phases.h -- the four phases of svd, in the order svd runs them; all matrices are row-pointer arrays.
#ifndef POLYFIT_SVD_PHASES_H
#define POLYFIT_SVD_PHASES_H

namespace polyfit {

// Phase 1: Householder reduction of the m x n matrix A to upper bidiagonal
// form, diagonal into w, superdiagonal into e (e[0] is 0). The reflectors
// stay behind in A. Returns anorm, the largest |w[i]| + |e[i]|, the
// yardstick of the negligibility test.
double ReduceToBidiagonal(double **A, int m, int n, double *w, double *e);

// Phase 2: accumulates the right-hand reflectors left in the rows of A
// into the n x n matrix V.
void AccumulateRightTransforms(double *const *A, int n, const double *e,
                               double **V);

// Phase 3: accumulates the left-hand reflectors left in the columns of A,
// turning A into U.
void AccumulateLeftTransforms(double **A, int m, int n, const double *w);

// Phase 4: diagonalises the bidiagonal form (w, e) by implicitly shifted QR
// sweeps, rotating the columns of U (in A) and V along. Leaves the singular
// values in w, non-negative where they converged, and writes the failure
// line once for each value that has not converged within kSvdMaxPasses.
void Diagonalize(double **A, int m, int n, double *w, double *e, double **V,
                 double anorm);

}  // namespace polyfit

#endif  // POLYFIT_SVD_PHASES_H
