// refinement_images.cpp -- smooths each image, over its usable pixels when masked, and takes the reference's gradients.
#include "refinement_images.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "smoothing.h"

namespace pairreg {

namespace {

// Stops at the first value other than 255, so a null mask and one that is 255 throughout both give
// false.
bool MasksSomething(const unsigned char *mask, std::size_t count) {
  if (!mask) return false;
  return std::any_of(mask, mask + count, [](unsigned char m) { return m != 255; });
}

void Smooth(const PlaneView &plane, float sigma, Plane *smoothed, Plane *weight,
            WorkerPool *pool) {
  const std::size_t count = static_cast<std::size_t>(plane.width) * plane.height;
  // With nothing masked, `weight` is left as it came. SmoothedPair passes fresh planes, and Pass
  // reads a weight plane without values as weight 1 everywhere.
  if (MasksSomething(plane.mask, count))
    MaskedGaussianSmoothed(plane.pixels, plane.mask, plane.width, plane.height, sigma, smoothed,
                           weight, pool);
  else
    *smoothed = GaussianSmoothed(plane.pixels, plane.width, plane.height, sigma, pool);
}

}  // namespace

RefinementImages SmoothedPair(const unsigned char *image, const unsigned char *imageMask,
                              const unsigned char *reference,
                              const unsigned char *referenceMask, int side, float sigma) {
  return SmoothedPair(PlaneView{image, imageMask, side, side},
                      PlaneView{reference, referenceMask, side, side}, sigma);
}

RefinementImages SmoothedPair(const PlaneView &image, const PlaneView &reference, float sigma,
                              WorkerPool *pool) {
  RefinementImages images;
  Smooth(image, sigma, &images.moving, &images.movingWeight, pool);
  Smooth(reference, sigma, &images.reference, &images.referenceWeight, pool);
  // Reads the smoothed reference, so it has to follow that plane's Smooth call.
  Gradients(images.reference, &images.gradX, &images.gradY, pool);
  // Three sigmas rounded up, plus one pixel: sigma 1.5 gives ceil(4.5) + 1 = 6. Pass skips moving
  // pixels this near an edge and counts points mapped this near the reference's edge as off it.
  images.margin = static_cast<int>(std::ceil(3.0f * sigma)) + 1;
  return images;
}

}  // namespace pairreg
