// coarse_plane.h -- an image reduced for the coarse search: float values and weights, zero-mean and tapered at its edges.
#ifndef PAIRREG_COARSEALIGN_COARSE_PLANE_H
#define PAIRREG_COARSEALIGN_COARSE_PLANE_H

#include <pairreg/coarsealign.h>

#include <vector>

namespace pairreg {

struct CoarsePlane {
  int width = 0, height = 0;
  std::vector<float> value, weight;  // row-major
};

// The image reduced by `factor` (block means of its usable pixels; a block
// counts as far as its pixels are usable).
CoarsePlane Reduced(const CoarseImage &image, int factor);

// The plane turned by `angle` radians about its centre (bilinear; points
// from outside it get weight 0).
CoarsePlane Turned(const CoarsePlane &plane, double angle);

// The plane with its weights faded by Prepared's taper.
CoarsePlane Tapered(const CoarsePlane &plane);

// Whether the plane holds any contrast among its usable pixels.
bool HasContrast(const CoarsePlane &plane);

// Value times weight, less the weighted mean, times a taper that falls to
// 0 over the outer eighth of each side: what the correlation reads.
std::vector<float> Prepared(const CoarsePlane &plane);

}  // namespace pairreg

#endif  // PAIRREG_COARSEALIGN_COARSE_PLANE_H
