// refinement_images.h -- the smoothed pair, its gradients and weights that the refinement fits, from 8-bit images and their masks.
#ifndef PAIRREG_REFINE_REFINEMENT_IMAGES_H
#define PAIRREG_REFINE_REFINEMENT_IMAGES_H

#include "mesh_refinement.h"
#include "section_plane.h"

namespace pairreg {

class WorkerPool;

// Both images are side by side pixels; a mask (255 usable, 0 not, between
// partly) may be null, and one that leaves every pixel usable counts as
// none, so that the refinement is exactly the unmasked one. `sigma` is the
// smoothing's, in pixels.
RefinementImages SmoothedPair(const unsigned char *image, const unsigned char *imageMask,
                              const unsigned char *reference,
                              const unsigned char *referenceMask, int side, float sigma);

// The same for images of their own sizes, each with its mask, their rows
// smoothed on `pool` when given.
RefinementImages SmoothedPair(const PlaneView &image, const PlaneView &reference, float sigma,
                              WorkerPool *pool = nullptr);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_REFINEMENT_IMAGES_H
