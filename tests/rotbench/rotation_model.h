// rotation_model.h -- a scalar model of the rotation benchmark's output, written apart from the code under test, and its fixture images.
//
// The model takes the benchmark's formulas at their word: the pixel's
// normalised position rotated in single precision, each coordinate wrapped
// to its fractional part, texel-space positions s * size - 0.5, weights
// held as the nearest multiple of 1/256 (ties to even), and the four-weight
// bilinear form with indices taken modulo the size. With 8-bit texels and
// such weights every product and sum below is exact in double, so the model
// has no rounding of its own to disagree about.
#ifndef PAIRREG_TESTS_ROTATION_MODEL_H
#define PAIRREG_TESTS_ROTATION_MODEL_H

#include <pairreg/picfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace rotbench_test {

struct Gray {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // row-major, row 0 first

  unsigned char At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An image whose neighbouring pixels differ irregularly, so that a wrong
// neighbour, weight or wrap shows in the output.
inline Gray VariedImage(int width, int height) {
  Gray image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(static_cast<unsigned char>((x * 37 + y * 101 + x * y * 13 + 7) % 256));
  return image;
}

// Writes `image` as a PGM through the file library; true on success.
inline bool WritePgm(const std::string &path, const Gray &image) {
  char msg[4096];
  return WriteImage(path.c_str(), image.pixels.data(), image.width, image.height, 0, msg) == 1;
}

// Reads a PGM through the file library; an empty image when it cannot.
inline Gray ReadPgm(const std::string &path) {
  char msg[4096];
  unsigned char *pixels = nullptr;
  Gray image;
  if (ReadImage(path.c_str(), &pixels, &image.width, &image.height, -1, -1, -1, -1, msg) != 1)
    return Gray{};
  image.pixels.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height);
  std::free(pixels);
  return image;
}

// 8 fractional bits: the nearest multiple of 1/256, ties to even.
inline double HeldWeight(float fraction) {
  return std::nearbyint(static_cast<double>(fraction) * 256.0) / 256.0;
}

inline int Wrapped(int index, int size) { return ((index % size) + size) % size; }

// The texture fetch with wrap, normalised coordinates and linear filtering.
inline double ModelFetch(const Gray &image, float s, float t) {
  s = s - std::floor(s);
  t = t - std::floor(t);
  const float xb = s * static_cast<float>(image.width) - 0.5f;
  const float yb = t * static_cast<float>(image.height) - 0.5f;
  const float fi = std::floor(xb), fj = std::floor(yb);
  const double alpha = HeldWeight(xb - fi), beta = HeldWeight(yb - fj);
  const int i0 = Wrapped(static_cast<int>(fi), image.width);
  const int i1 = Wrapped(static_cast<int>(fi) + 1, image.width);
  const int j0 = Wrapped(static_cast<int>(fj), image.height);
  const int j1 = Wrapped(static_cast<int>(fj) + 1, image.height);
  return (1 - alpha) * (1 - beta) * image.At(i0, j0) + alpha * (1 - beta) * image.At(i1, j0) +
         (1 - alpha) * beta * image.At(i0, j1) + alpha * beta * image.At(i1, j1);
}

// The value the kernel stores for pixel (x, y) at angle theta.
inline double ModelPixel(const Gray &image, int x, int y, float theta) {
  const float c = std::cos(theta), s = std::sin(theta);
  const float u = static_cast<float>(x) / static_cast<float>(image.width) - 0.5f;
  const float v = static_cast<float>(y) / static_cast<float>(image.height) - 0.5f;
  const float tu = (u * c - v * s) + 0.5f;
  const float tv = (v * c + u * s) + 0.5f;
  return ModelFetch(image, tu, tv);
}

// "out.pgm" of a run at angle theta: 8 x 8 blocks cover the whole blocks of
// the image, the rest stays 0; values round half up.
inline Gray ModelOutput(const Gray &image, float theta) {
  Gray out{image.width, image.height, {}};
  out.pixels.assign(image.pixels.size(), 0);
  const int coveredWidth = image.width / 8 * 8, coveredHeight = image.height / 8 * 8;
  for (int y = 0; y < coveredHeight; ++y)
    for (int x = 0; x < coveredWidth; ++x)
      out.pixels[static_cast<std::size_t>(y) * image.width + x] =
          static_cast<unsigned char>(std::floor(ModelPixel(image, x, y, theta) + 0.5));
  return out;
}

}  // namespace rotbench_test

#endif  // PAIRREG_TESTS_ROTATION_MODEL_H
