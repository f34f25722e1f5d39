// design_matrix.cpp -- the scaled polynomial terms of each point, and the way back to unscaled coefficients.
#include "design_matrix.h"

namespace polyfit {

bool IsFitShapeValid(int nPoints, int nTerms) {
  return nPoints >= 0 && nTerms >= 0 && nTerms <= kMaxTerms;
}

void ZeroCoefficientsFrom(double *coeffs, int first) {
  for (int k = first < 0 ? 0 : first; k < kMaxTerms; ++k) coeffs[k] = 0.0;
}

double ScaleFactor(const double *srcX, const double *srcY, int nPoints) {
  double scale = 1.0;
  for (int i = 0; i < nPoints; ++i) {
    if (srcX[i] > scale) scale = srcX[i];
    if (srcY[i] > scale) scale = srcY[i];
  }
  return scale;
}

void FillDesignMatrix(double **A, const double *srcX, const double *srcY,
                      int nPoints, int nTerms, double scale) {
  const double scale2 = scale * scale;
  for (int i = 0; i < nPoints; ++i) {
    const double x = srcX[i];
    const double y = srcY[i];
    // Quadratic terms divide the raw product by scale^2, one rounding
    // fewer than multiplying the scaled coordinates.
    const double terms[kMaxTerms] = {1.0,           x / scale,     y / scale,
                                     x * y / scale2, x * x / scale2, y * y / scale2};
    for (int k = 0; k < nTerms; ++k) A[i][k] = terms[k];
  }
}

void UnscaleCoefficients(double *coeffs, int nTerms, double scale) {
  const double scale2 = scale * scale;
  for (int k = 1; k < nTerms && k < kMaxTerms; ++k) {
    coeffs[k] = k <= 2 ? coeffs[k] / scale : coeffs[k] / scale2;
  }
}

}  // namespace polyfit
