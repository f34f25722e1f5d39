// shared_map.h -- the one map all of a stack's sections share, from stack-frame to specimen positions: an affine map and a smooth bend.
#ifndef PAIRREG_DEMOPAIR_SHARED_MAP_H
#define PAIRREG_DEMOPAIR_SHARED_MAP_H

#include "smooth_fit.h"

namespace demopair {

struct SharedMap {
  const double *affine;  // A: x' = a[0] x + a[1] y + a[2], y' = a[3] x + a[4] y + a[5]
  const SmoothFit *bend;  // B, over the frame; null before it is fitted

  void At(double x, double y, double *sx, double *sy) const {
    *sx = affine[0] * x + affine[1] * y + affine[2];
    *sy = affine[3] * x + affine[4] * y + affine[5];
    if (bend == nullptr) return;
    double bx, by;
    bend->At(x, y, &bx, &by);
    *sx += bx;
    *sy += by;
  }
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SHARED_MAP_H
