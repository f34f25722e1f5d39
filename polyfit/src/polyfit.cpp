// polyfit.cpp -- Polyfit: least-squares fit of a polynomial mapping of up to six terms through the SVD.
#include <pairreg/polyfit.h>

#include "design_matrix.h"
#include "fit_workspace.h"
#include "least_squares_solve.h"
#include "svd.h"

using namespace polyfit;

extern "C" void Polyfit(double *xCoeffs, double *yCoeffs, const double *srcX,
                        const double *srcY, const double *dstX,
                        const double *dstY, int nPoints, int nTerms) {
  FitWorkspace work;
  // Every way out without a fit leaves six zeros in both arrays.
  if (!IsFitShapeValid(nPoints, nTerms) || nTerms == 0 ||
      !AllocateWorkspace(work, nPoints, nTerms)) {
    ZeroCoefficientsFrom(xCoeffs, 0);
    ZeroCoefficientsFrom(yCoeffs, 0);
    return;
  }
  const double scale = ScaleFactor(srcX, srcY, nPoints);
  FillDesignMatrix(work.A, srcX, srcY, nPoints, nTerms, scale);
  const bool factored = svd(work.A, nPoints, nTerms, work.w, work.V);
  if (factored) {
    DiscardSmallSingularValues(work.w, nTerms);
    SolveMinimumNorm(work.A, work.w, work.V, nPoints, nTerms, dstX, work.scratch, xCoeffs);
    SolveMinimumNorm(work.A, work.w, work.V, nPoints, nTerms, dstY, work.scratch, yCoeffs);
    UnscaleCoefficients(xCoeffs, nTerms, scale);
    UnscaleCoefficients(yCoeffs, nTerms, scale);
  }
  FreeWorkspace(work);
  // Without a decomposition (its scratch vector could not be allocated)
  // the fit is empty, as for any other allocation failure.
  const int firstUnused = factored ? nTerms : 0;
  ZeroCoefficientsFrom(xCoeffs, firstUnused);
  ZeroCoefficientsFrom(yCoeffs, firstUnused);
}
