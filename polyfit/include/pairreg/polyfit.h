/* polyfit.h -- least-squares fit of a two-dimensional polynomial mapping to point correspondences.
 *
 * The mapping has up to six terms, always in this order:
 *
 *   index  0   1   2   3     4    5
 *   term   1   x   y   x*y   x^2  y^2
 *
 * and predicts, in the caller's own units,
 *
 *   X = sum over k < nTerms of xCoeffs[k] * term_k(x, y)
 *   Y = sum over k < nTerms of yCoeffs[k] * term_k(x, y)
 *
 * nTerms 1 is a constant, 3 the affine mapping, 4 the bilinear one and 6 the
 * full quadratic. The fit is the minimum-norm least-squares solution:
 * directions that the points do not determine (too few points, points on a
 * line) are left out rather than made up, so such fits stay finite.
 *
 * Example:
 *
 *   double cx[6], cy[6];
 *   Polyfit(cx, cy, srcX, srcY, dstX, dstY, nPoints, 3);
 *   double X = cx[0] + cx[1] * x + cx[2] * y;
 *
 * The function keeps no state; calls on different data may run on different
 * threads at once.
 */
#ifndef PAIRREG_POLYFIT_H
#define PAIRREG_POLYFIT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Polyfit: fits the first nTerms terms to the nPoints correspondences
 * (srcX[i], srcY[i]) -> (dstX[i], dstY[i]) and writes the coefficients for X
 * into xCoeffs and those for Y into yCoeffs.
 *
 * xCoeffs and yCoeffs: at least 6 elements each, owned by the caller. On
 * return elements 0 .. 5 are always set: elements nTerms .. 5 are 0.0, so a
 * caller can always read six coefficients. Nothing past element 5 is written.
 * srcX, srcY, dstX, dstY: nPoints elements each, only read.
 * nPoints: 0 or more. nTerms: 0 to 6.
 *
 * All six coefficients of both arrays come out 0.0 when nPoints is 0 or
 * nTerms is 0, when either lies outside its range above (negative, or nTerms
 * above 6), and when the working storage cannot be allocated; no input is
 * read then. There is no failure result.
 *
 * The terms are formed from x / s and y / s, s the largest of 1 and all
 * source coordinates (signed), and the coefficients converted back to the
 * caller's units. Singular values below 1e-11 times the largest are
 * discarded, so a rank-deficient problem gets 0 along the directions it
 * does not determine, measured in those scaled terms.
 * If the decomposition fails to converge for a singular value, the line
 * "Convergence failure in svd()" goes to standard error and the fit is
 * completed with the values reached.
 */
void Polyfit(double *xCoeffs, double *yCoeffs, const double *srcX,
             const double *srcY, const double *dstX, const double *dstY,
             int nPoints, int nTerms);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_POLYFIT_H */
