// picture_scale.cpp -- whole-factor box shrinking of grey images for pictures that must fit a screen.
#include "picture_scale.h"

#include <algorithm>
#include <cstddef>

namespace pictures {

int ShrinkFactor(int width) {
  return std::max(1, (width + kMaxPictureWidth - 1) / kMaxPictureWidth);
}

int ShrunkSide(int size, int factor) { return (size + factor - 1) / factor; }

std::vector<unsigned char> ShrinkGray(const unsigned char *pixels, int size, int factor) {
  const int side = ShrunkSide(size, factor);
  std::vector<unsigned char> shrunk(static_cast<std::size_t>(side) * side);
  for (int by = 0; by < side; ++by)
    for (int bx = 0; bx < side; ++bx) {
      const int x1 = std::min(size, (bx + 1) * factor), y1 = std::min(size, (by + 1) * factor);
      unsigned long sum = 0, count = 0;
      for (int y = by * factor; y < y1; ++y)
        for (int x = bx * factor; x < x1; ++x, ++count)
          sum += pixels[static_cast<std::size_t>(y) * size + x];
      shrunk[static_cast<std::size_t>(by) * side + bx] =
          static_cast<unsigned char>((sum + count / 2) / count);
    }
  return shrunk;
}

Point ShrunkPosition(double x, double y, int factor) {
  // Pixel centres sit at whole coordinates at both scales.
  return {(x + 0.5) / factor - 0.5, (y + 0.5) / factor - 0.5};
}

}  // namespace pictures
