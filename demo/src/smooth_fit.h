// smooth_fit.h -- the least-squares smooth field, a polynomial in both coordinates, that best explains a set of displacements.
#ifndef PAIRREG_DEMOPAIR_SMOOTH_FIT_H
#define PAIRREG_DEMOPAIR_SMOOTH_FIT_H

#include <vector>

namespace demopair {

// Accumulates displacements (dx, dy) at points (x, y) of a box and fits
// each component as a polynomial of total degree `degree` (at most
// kMostSmoothDegree) in the box's coordinates scaled to [-1, 1].
constexpr int kMostSmoothDegree = 8;

class SmoothFit {
 public:
  SmoothFit(int degree, double left, double top, double right, double bottom);
  void Add(double x, double y, double dx, double dy);
  // False when the points do not fix the polynomial.
  bool Solve();
  void At(double x, double y, double *dx, double *dy) const;

 private:
  std::vector<double> Basis(double x, double y) const;

  int degree_, terms_;
  double centreX_, centreY_, halfX_, halfY_;
  std::vector<double> normal_, rightX_, rightY_;  // normal equations
  std::vector<double> coefficientsX_, coefficientsY_;
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SMOOTH_FIT_H
