// smoothing.h -- the light Gaussian smoothing and the gradients that the refinement works on.
#ifndef PAIRREG_REFINE_SMOOTHING_H
#define PAIRREG_REFINE_SMOOTHING_H

#include <vector>

#include "float_plane.h"

namespace pairreg {

class WorkerPool;

// The taps of a Gaussian of standard deviation `sigma`, 3 sigma each way,
// adding up to one.
std::vector<float> GaussianKernel(float sigma);

// Each runs its rows on `pool` when given, with the same result.

// The image smoothed by a separable Gaussian of standard deviation `sigma`
// pixels (edges repeat their last pixel).
Plane GaussianSmoothed(const unsigned char *pixels, int width, int height, float sigma,
                       WorkerPool *pool = nullptr);

// The image smoothed over its usable pixels only (normalised convolution:
// the smoothed product of value and weight over the smoothed weight), so
// that no masked pixel's value reaches a usable one. `mask` holds each
// pixel's weight, 255 for fully usable, 0 for not. `weight` gets, 0 to 1,
// the least of the mask's weights within the smoothing's reach (3 sigma,
// and a pixel more for the gradients); `smoothed` is 0 where too little
// usable weight lies near a pixel to stand for a value.
void MaskedGaussianSmoothed(const unsigned char *pixels, const unsigned char *mask, int width,
                            int height, float sigma, Plane *smoothed, Plane *weight,
                            WorkerPool *pool = nullptr);

// Central differences (one-sided at the edges), in grey levels per pixel.
void Gradients(const Plane &plane, Plane *gradX, Plane *gradY, WorkerPool *pool = nullptr);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_SMOOTHING_H
