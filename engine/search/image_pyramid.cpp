// image_pyramid.cpp -- builds an image's float pyramid after checking its size.
#include "image_pyramid.h"

#include <cstddef>
#include <cstdlib>

#include "fatal.h"
#include "host_memory.h"

namespace pairreg {
namespace {

bool PowerOfTwoFrom(int pixels, int topLevel) {
  return pixels >= (1 << topLevel) && (pixels & (pixels - 1)) == 0;
}

void CheckPairSize(int width, int height, int topLevel) {
  if (!PowerOfTwoFrom(width, topLevel) || !PowerOfTwoFrom(height, topLevel)) {
    Error("Image size must be a power of 2 and must match other image size.\n");
  }
}

float *ConvertPixels(const unsigned char *pixels, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  float *level = AllocateArrayOrDie<float>(count, "pyramid level 0");
  for (std::size_t i = 0; i < count; ++i) level[i] = pixels[i];
  return level;
}

// One level up: the mean of each 2 x 2 block, its four terms added in the
// fixed order a = (2x+1, 2y), b = (2x, 2y), c = (2x, 2y+1), d = (2x+1, 2y+1)
// so that every build of the pyramid rounds alike.
void HalveLevel(const float *below, int belowWidth, float *above,
                int aboveWidth, int aboveHeight) {
  for (int y = 0; y < aboveHeight; ++y) {
    const float *row0 = below + static_cast<std::size_t>(2 * y) * belowWidth;
    const float *row1 = row0 + belowWidth;
    float *out = above + static_cast<std::size_t>(y) * aboveWidth;
    for (int x = 0; x < aboveWidth; ++x) {
      const float a = row0[2 * x + 1];
      const float b = row0[2 * x];
      const float c = row1[2 * x];
      const float d = row1[2 * x + 1];
      out[x] = 0.25f * (((a + b) + c) + d);
    }
  }
}

// HalveLevel of an image and its weights together: the weights' mean, and
// the image's weighted mean in the same order of terms. sum(w) / 4 and
// sum(w) are exact scalings of one another, so unit weights give
// HalveLevel's bits.
void HalveMaskedLevel(const float *below, const float *belowWeight,
                      int belowWidth, float *above, float *aboveWeight,
                      int aboveWidth, int aboveHeight) {
  for (int y = 0; y < aboveHeight; ++y) {
    const std::size_t first = static_cast<std::size_t>(2 * y) * belowWidth;
    const float *row0 = below + first, *row1 = row0 + belowWidth;
    const float *w0 = belowWeight + first, *w1 = w0 + belowWidth;
    const std::size_t at = static_cast<std::size_t>(y) * aboveWidth;
    for (int x = 0; x < aboveWidth; ++x) {
      const int l = 2 * x, r = 2 * x + 1;
      const float weight = ((w0[r] + w0[l]) + w1[l]) + w1[r];
      const float sum = ((row0[r] * w0[r] + row0[l] * w0[l]) + row1[l] * w1[l]) +
                        row1[r] * w1[r];
      above[at + x] = weight > 0.0f ? sum / weight : 0.0f;
      aboveWeight[at + x] = 0.25f * weight;
    }
  }
}

float *MaskWeights(const unsigned char *mask, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  float *level = AllocateArrayOrDie<float>(count, "weight level 0");
  for (std::size_t i = 0; i < count; ++i) level[i] = mask[i] / 255.0f;
  return level;
}

// Level 0 of `pyramid` from the pixels, after the checks every build makes.
void StartPyramid(int width, int height, const unsigned char *pixels,
                  int topLevel, const char *name, ImagePyramid *pyramid) {
  CheckPairSize(width, height, topLevel);
  if (pixels == nullptr) Error("The %s pixels are missing (null pointer).\n", name);
  pyramid->topLevel = topLevel;
  pyramid->width[0] = width;
  pyramid->height[0] = height;
  pyramid->level[0] = ConvertPixels(pixels, width, height);
}

// Sizes and allocates level k of `pyramid` from level k - 1.
float *AddLevel(ImagePyramid *pyramid, int k, const char *what) {
  pyramid->width[k] = pyramid->width[k - 1] >> 1;
  pyramid->height[k] = pyramid->height[k - 1] >> 1;
  const std::size_t count =
      static_cast<std::size_t>(pyramid->width[k]) * pyramid->height[k];
  pyramid->level[k] = AllocateArrayOrDie<float>(count, what);
  return pyramid->level[k];
}

}  // namespace

int TopLevelFor(int imageWidth) {
  int topLevel = kFinestMapLevel;
  while (topLevel < kMaxTopLevel && (1 << topLevel) < imageWidth) ++topLevel;
  return topLevel;
}

void BuildImagePyramid(int width, int height, const unsigned char *pixels,
                       int topLevel, const char *name, ImagePyramid *pyramid) {
  StartPyramid(width, height, pixels, topLevel, name, pyramid);
  for (int k = 1; k <= topLevel; ++k) {
    float *above = AddLevel(pyramid, k, "pyramid level");
    HalveLevel(pyramid->level[k - 1], pyramid->width[k - 1], above,
               pyramid->width[k], pyramid->height[k]);
  }
}

void BuildMaskedImagePyramid(int width, int height, const unsigned char *pixels,
                             const unsigned char *mask, int topLevel,
                             const char *name, ImagePyramid *pyramid,
                             ImagePyramid *weights) {
  StartPyramid(width, height, pixels, topLevel, name, pyramid);
  weights->topLevel = topLevel;
  weights->width[0] = width;
  weights->height[0] = height;
  weights->level[0] = MaskWeights(mask, width, height);
  for (int k = 1; k <= topLevel; ++k) {
    float *above = AddLevel(pyramid, k, "pyramid level");
    float *aboveWeight = AddLevel(weights, k, "weight level");
    HalveMaskedLevel(pyramid->level[k - 1], weights->level[k - 1],
                     pyramid->width[k - 1], above, aboveWeight,
                     pyramid->width[k], pyramid->height[k]);
  }
}

void FreeImagePyramid(ImagePyramid *pyramid) {
  for (int k = 0; k < kMaxLevels; ++k) {
    std::free(pyramid->level[k]);
    pyramid->level[k] = nullptr;
    pyramid->width[k] = pyramid->height[k] = 0;
  }
  pyramid->topLevel = -1;
}

}  // namespace pairreg
