// picture_scale.cpp -- whole-factor box shrinking of grey images for pictures that must fit a screen.
#include "picture_scale.h"

#include <algorithm>
#include <cstddef>

namespace pictures {
namespace {

// Brings a grey image down to screen size by averaging whole blocks, and moves positions to match.
// The factor from ShrinkFactor has to go to both ShrinkGray and ShrunkPosition, or marks drawn
// over the shrunk image would drift from it.
int FactorFor(int side) { return (side + kMaxPictureSide - 1) / kMaxPictureSide; }

}  // namespace

int ShrinkFactor(int width, int height) {
  return std::max({1, FactorFor(width), FactorFor(height)});
}

int ShrunkSide(int size, int factor) { return (size + factor - 1) / factor; }

GrayImage ShrinkGray(const unsigned char *pixels, int width, int height, int factor) {
  GrayImage shrunk{{}, ShrunkSide(width, factor), ShrunkSide(height, factor)};
  shrunk.pixels.resize(static_cast<std::size_t>(shrunk.width) * shrunk.height);
  for (int by = 0; by < shrunk.height; ++by)
    for (int bx = 0; bx < shrunk.width; ++bx) {
      // A side of 5 with factor 2 gives 3 blocks, the last cut to one pixel. Rounding the side up
      // never makes an empty block, so `count` is at least 1 in the division.
      const int x1 = std::min(width, (bx + 1) * factor), y1 = std::min(height, (by + 1) * factor);
      unsigned long sum = 0, count = 0;
      for (int y = by * factor; y < y1; ++y)
        for (int x = bx * factor; x < x1; ++x, ++count)
          sum += pixels[static_cast<std::size_t>(y) * width + x];
      // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
      shrunk.pixels[static_cast<std::size_t>(by) * shrunk.width + bx] =
          static_cast<unsigned char>((sum + count / 2) / count);
    }
  return shrunk;
}

Point ShrunkPosition(double x, double y, int factor) {
  // Pixel centres sit at whole coordinates at both scales.
  return {(x + 0.5) / factor - 0.5, (y + 0.5) / factor - 0.5};
}

}  // namespace pictures
