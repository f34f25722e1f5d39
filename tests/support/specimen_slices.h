// specimen_slices.h -- tiny registered slices for a demo stack's specimen folder: smooth textures, each slice its own.
#ifndef PAIRREG_TESTS_SPECIMEN_SLICES_H
#define PAIRREG_TESTS_SPECIMEN_SLICES_H

#include <cmath>
#include <string>
#include <vector>

#include <pairreg/picfile.h>

namespace pairreg_test {

// Slice `k`'s gray at pixel (x, y): waves of 13 to 23 pixels in three
// directions, so that a miss of a few pixels shows and bilinear sampling
// is close to the true texture.
inline unsigned char SliceGray(int k, int x, int y) {
  const double value = 128 + 45 * std::sin(0.29 * x + 0.11 * y + k) + 35 * std::sin(0.07 * x - 0.31 * y + 2 * k) +
                       25 * std::sin(0.21 * (x + y) + 3 * k);
  return static_cast<unsigned char>(std::lround(value));
}

inline std::vector<unsigned char> SlicePixels(int k, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = SliceGray(k, x, y);
  return pixels;
}

// Writes slice k of `width` x `height` as the 8-bit PGM `path`; false on failure.
inline bool WriteSlice(const std::string &path, int k, int width, int height) {
  const std::vector<unsigned char> pixels = SlicePixels(k, width, height);
  char error[4096];
  return WriteImage(path.c_str(), pixels.data(), width, height, 0, error) != 0;
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_SPECIMEN_SLICES_H
