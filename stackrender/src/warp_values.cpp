// warp_values.cpp -- WarpValues: the points WarpImage samples at, sampled in 16 bits.
#include "warp_values.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace stackrender {
namespace {

// The image at the point (x, y), bilinear between pixel centres and clamped
// at the edges, rounded half up as WarpImage rounds.
uint16_t Sample(const pairreg::GrayValues &image, double x, double y) {
  // Pixel centres lie at half coordinates: in a row 4 wide, x = 2.25 gives fx = 1.75, a quarter of
  // pixel 1 and three quarters of pixel 2. x = 0.2 clamps to 0, pixel 0 alone.
  const double fx = std::clamp(x - 0.5, 0.0, image.width - 1.0);
  const double fy = std::clamp(y - 0.5, 0.0, image.height - 1.0);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  // On the last column or row the neighbour is the pixel itself, which keeps the read inside the
  // image.
  const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
  const double tx = fx - x0, ty = fy - y0;
  const uint16_t *row0 = image.values.data() + static_cast<std::size_t>(y0) * image.width;
  const uint16_t *row1 = image.values.data() + static_cast<std::size_t>(y1) * image.width;
  const double top = row0[x0] + tx * (row0[x1] - row0[x0]);
  const double bottom = row1[x0] + tx * (row1[x1] - row1[x0]);
  // The cast truncates, so adding a half rounds: 11.5 becomes 12. A full 65535 gives 65535.5 and
  // still fits.
  return static_cast<uint16_t>(top + ty * (bottom - top) + 0.5);
}

}  // namespace

std::string WarpValues(const std::string &name, const pairreg::GrayValues &image,
                       const MapGrid &map, int outWidth, int outHeight,
                       std::vector<uint16_t> *out) {
  std::vector<float> points;
  try {
    // An x and a y for each output pixel, interleaved.
    points.resize(2 * static_cast<std::size_t>(outWidth) * outHeight);
  } catch (const std::bad_alloc &) {
    return name + ": not enough memory for a " + std::to_string(outWidth) + " x " +
           std::to_string(outHeight) + " render of 16 bits";
  }
  char error[4096] = "";
  if (!InverseMapPoints(&map, image.width, image.height, outWidth, outHeight, points.data(),
                        error)) {
    std::string line = name + ": " + error;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  // `out` sets the bound, so it must hold no more than outWidth x outHeight values.
  for (std::size_t at = 0; at < out->size(); ++at) {
    // A NaN x marks a pixel the image does not reach. It must be caught before Sample, whose cast
    // to int has no defined result for NaN.
    const float x = points[2 * at], y = points[2 * at + 1];
    (*out)[at] = std::isnan(x) ? 0 : Sample(image, x, y);
  }
  return "";
}

}  // namespace stackrender
