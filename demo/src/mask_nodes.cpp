// mask_nodes.cpp -- the true map's nodes that lie near an unusable pixel of a moving-image mask.
#include <pairreg/demopair.h>
#include <pairreg/picfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Distance from the point (x, y) to the square [px, px + 1] x [py, py + 1].
double DistanceToPixel(double x, double y, int px, int py) {
  // At most one of the two differences is positive, so the maximum is the gap on the point's side,
  // or 0 between the edges: for px = 4, x = 2.5 gives 1.5, x = 4.3 gives 0 and x = 7 gives 2.
  const double dx = std::max({px - x, 0.0, x - (px + 1)});
  const double dy = std::max({py - y, 0.0, y - (py + 1)});
  return std::hypot(dx, dy);
}

// Tests just the pixels in a box around the point, clipped to the mask, and stops at the first
// zero pixel within the band. A box wholly outside the mask leaves the loops empty, so the answer
// is false.
bool NearUnusable(const unsigned char *mask, int width, int height, double x, double y,
                  double band) {
  // A pixel reaches one unit right of its index, hence the extra - 1: with x = 10 and band = 2,
  // pixel 7 ends at 8, exactly 2 away, and must be tested.
  const int x0 = std::max(0, static_cast<int>(std::floor(x - band)) - 1);
  const int x1 = std::min(width - 1, static_cast<int>(std::ceil(x + band)));
  const int y0 = std::max(0, static_cast<int>(std::floor(y - band)) - 1);
  const int y1 = std::min(height - 1, static_cast<int>(std::ceil(y + band)));
  for (int py = y0; py <= y1; ++py) {
    const unsigned char *row = mask + static_cast<std::size_t>(py) * width;
    for (int px = x0; px <= x1; ++px)
      if (row[px] == 0 && DistanceToPixel(x, y, px, py) <= band) return true;
  }
  return false;
}

}  // namespace

// Returns one byte per truth node, row by row: 1 where an unusable pixel lies within the band,
// else 0. The caller releases it with std::free; null means the allocation failed.
extern "C" unsigned char *TruthNodesNearMask(int truthLevel, int truthWidth, int truthHeight,
                                             int truthOffsetX, int truthOffsetY,
                                             const unsigned char *mask, int width, int height,
                                             double band) {
  const std::size_t nodes = static_cast<std::size_t>(truthWidth) * truthHeight;
  // The extra byte keeps the request above zero for an empty grid, where malloc may return null
  // and look like a failure.
  auto *near = static_cast<unsigned char *>(std::malloc(nodes + 1));
  if (near == nullptr) return nullptr;
  const double spacing = std::ldexp(1.0, truthLevel);
  for (int j = 0; j < truthHeight; ++j)
    for (int i = 0; i < truthWidth; ++i)
      near[static_cast<std::size_t>(j) * truthWidth + i] = NearUnusable(
          mask, width, height, (i + truthOffsetX) * spacing, (j + truthOffsetY) * spacing, band);
  return near;
}

extern "C" unsigned char *ReadMaskBytes(const char *name, int *width, int *height, char *error) {
  unsigned char *bits = nullptr;
  if (!ReadBitmap(name, &bits, width, height, -1, -1, -1, -1, error)) return nullptr;
  // Rows are padded to whole bytes with the leftmost pixel in the highest bit: a width of 10 takes
  // 2 bytes, and pixel 9 is tested in byte 1 with 0x80 >> 1. A set bit becomes 0, unusable, and a
  // clear one 255.
  const int rowBytes = (*width + 7) / 8;
  auto *mask = static_cast<unsigned char *>(std::malloc(static_cast<std::size_t>(*width) * *height + 1));
  if (mask != nullptr)
    for (int y = 0; y < *height; ++y)
      for (int x = 0; x < *width; ++x)
        mask[static_cast<std::size_t>(y) * *width + x] =
            bits[static_cast<std::size_t>(y) * rowBytes + x / 8] & (0x80 >> (x % 8)) ? 0 : 255;
  else
    std::snprintf(error, 4096, "Out of memory for the mask %.4000s\n", name);
  std::free(bits);
  return mask;
}
