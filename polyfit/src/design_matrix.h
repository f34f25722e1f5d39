// design_matrix.h -- the polynomial terms of a fit: scale factor, design matrix rows and unscaling of coefficients.
#ifndef POLYFIT_DESIGN_MATRIX_H
#define POLYFIT_DESIGN_MATRIX_H

namespace polyfit {

// Number of terms in the fixed list 1, x, y, x*y, x^2, y^2.
constexpr int kMaxTerms = 6;

// The largest of 1.0 and every srcX[i] and srcY[i], compared as signed
// values: coordinates all at most 1, or negative, give 1.0. A NaN never
// becomes the scale. Dividing by it keeps the terms of the design matrix
// near or below 1 for the usual positive pixel coordinates, so that the
// columns of x^2 and of 1 differ less in size.
double ScaleFactor(const double *srcX, const double *srcY, int nPoints);

// Fills row i of A (nPoints rows of nTerms doubles, nTerms at most
// kMaxTerms) with the first nTerms terms of (srcX[i] / scale, srcY[i] / scale).
void FillDesignMatrix(double **A, const double *srcX, const double *srcY,
                      int nPoints, int nTerms, double scale);

// True when the counts are in range: nPoints at least 0, nTerms 0 to
// kMaxTerms. Other counts would size blocks and index the term list out of
// range, so such calls get the empty fit.
bool IsFitShapeValid(int nPoints, int nTerms);

// Sets elements `first` .. kMaxTerms - 1 of coeffs to 0.0 (all six when
// first is 0 or less); nothing past element kMaxTerms - 1 is touched.
void ZeroCoefficientsFrom(double *coeffs, int first);

// Turns coefficients of the scaled terms into coefficients of the caller's
// units: elements 1 and 2 are divided by scale, elements 3 to 5 by
// scale * scale, only below nTerms.
void UnscaleCoefficients(double *coeffs, int nTerms, double scale);

}  // namespace polyfit

#endif  // POLYFIT_DESIGN_MATRIX_H
