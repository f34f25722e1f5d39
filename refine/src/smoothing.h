// smoothing.h -- the light Gaussian smoothing and the gradients that the refinement works on.
#ifndef PAIRREG_REFINE_SMOOTHING_H
#define PAIRREG_REFINE_SMOOTHING_H

#include "float_plane.h"

namespace pairreg {

// The image smoothed by a separable Gaussian of standard deviation `sigma`
// pixels (edges repeat their last pixel).
Plane GaussianSmoothed(const unsigned char *pixels, int width, int height, float sigma);

// Central differences (one-sided at the edges), in grey levels per pixel.
void Gradients(const Plane &plane, Plane *gradX, Plane *gradY);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_SMOOTHING_H
