// refinement_images.cpp -- smooths each image, over its usable pixels when masked, and takes the reference's gradients.
#include "refinement_images.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "smoothing.h"

namespace pairreg {

namespace {

bool MasksSomething(const unsigned char *mask, int side) {
  if (!mask) return false;
  const std::size_t count = static_cast<std::size_t>(side) * side;
  return std::any_of(mask, mask + count, [](unsigned char m) { return m != 255; });
}

void Smooth(const unsigned char *pixels, const unsigned char *mask, int side, float sigma,
            Plane *smoothed, Plane *weight) {
  if (MasksSomething(mask, side))
    MaskedGaussianSmoothed(pixels, mask, side, side, sigma, smoothed, weight);
  else
    *smoothed = GaussianSmoothed(pixels, side, side, sigma);
}

}  // namespace

RefinementImages SmoothedPair(const unsigned char *image, const unsigned char *imageMask,
                              const unsigned char *reference,
                              const unsigned char *referenceMask, int side, float sigma) {
  RefinementImages images;
  Smooth(image, imageMask, side, sigma, &images.moving, &images.movingWeight);
  Smooth(reference, referenceMask, side, sigma, &images.reference, &images.referenceWeight);
  Gradients(images.reference, &images.gradX, &images.gradY);
  images.margin = static_cast<int>(std::ceil(3.0f * sigma)) + 1;
  return images;
}

}  // namespace pairreg
