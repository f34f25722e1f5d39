// image_pyramid.h -- the float pyramid of an image and the top level of a pair.
#ifndef PAIRREG_ENGINE_IMAGE_PYRAMID_H
#define PAIRREG_ENGINE_IMAGE_PYRAMID_H

#include "search_settings.h"

namespace pairreg {

// Levels 0 ... topLevel of one image; level k is (W >> k) x (H >> k)
// floats, row-major, each a malloc block owned by the pyramid.
struct ImagePyramid {
  int topLevel = -1;
  int width[kMaxLevels] = {};
  int height[kMaxLevels] = {};
  float *level[kMaxLevels] = {};
};

// The top level P: 6, raised by one while 2^P is below imageWidth, never
// above 30 (a wider image cannot be a power of two held in an int).
int TopLevelFor(int imageWidth);

// Checks that both sides are powers of two of at least 2^topLevel pixels
// (the caller checks the pair's shape), then fills `pyramid`
// with levels 0 ... topLevel: level 0 holds the pixels as floats, every
// further pixel is 0.25 * (((a + b) + c) + d) of the four below it. A wrong
// size ends the process with the size message through Error, a null
// `pixels` with a message naming `name`, a failed allocation with the
// out-of-memory message. Free the levels with FreeImagePyramid.
void BuildImagePyramid(int width, int height, const unsigned char *pixels,
                       int topLevel, const char *name, ImagePyramid *pyramid);

// BuildImagePyramid for an image with a mask (width x height bytes: 255
// usable, 0 unusable, v between weighs v / 255). `weights` gets the weight
// levels: level 0 is the mask / 255, every further weight the mean of the
// four below, added as the pixels are. Every image pixel above level 0 is
// the weighted mean sum(v w) / sum(w) of the four below, 0 where sum(w) is
// 0, so an unusable pixel never reaches a coarser one; under a mask of 255
// everywhere the levels equal BuildImagePyramid's bit for bit. Free both
// with FreeImagePyramid.
void BuildMaskedImagePyramid(int width, int height, const unsigned char *pixels,
                             const unsigned char *mask, int topLevel,
                             const char *name, ImagePyramid *pyramid,
                             ImagePyramid *weights);

// Frees every level of `pyramid` and empties it.
void FreeImagePyramid(ImagePyramid *pyramid);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_IMAGE_PYRAMID_H
