// affine_fit.h -- the least-squares affine map between two sets of points, and how far it is from rigid.
#ifndef PAIRREG_DEMOPAIR_AFFINE_FIT_H
#define PAIRREG_DEMOPAIR_AFFINE_FIT_H

namespace demopair {

// Accumulates point pairs (from -> to) and fits to = A from.
class AffineFit {
 public:
  void Add(double fromX, double fromY, double toX, double toY);
  // A as x' = a[0] x + a[1] y + a[2], y' = a[3] x + a[4] y + a[5]; false
  // when the points do not fix it (fewer than three not on one line).
  bool Solve(double affine[6]) const;

 private:
  bool started_ = false;
  double originX_ = 0.0, originY_ = 0.0;  // the first point, for conditioning
  long double sums_[3][3] = {};            // of (x, y, 1) (x, y, 1)^T
  long double toSums_[2][3] = {};          // of to (x, y, 1)^T
};

struct AffineShape {
  double scaleLargest, scaleSmallest;  // its singular values
  double shearDegrees;                 // the most it turns a right angle
  double rotationDegrees;              // its nearest rotation's angle
  bool mirrored;
};

// The shape of the inverse of A's linear part, which must be invertible.
AffineShape InverseShape(const double affine[6]);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_AFFINE_FIT_H
