// slice_image.cpp -- reads a specimen slice with anyimage and samples it bilinearly, its mean gray outside.
#include "slice_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include <pairreg/anyimage.h>

namespace demopair {

bool SliceImage::Read(const std::string &path, char *error) {
  pairreg::GrayImage image;
  if (const std::string why = pairreg::ReadGrayImage(path, pairreg::ImageReadOptions{}, &image); !why.empty()) {
    std::snprintf(error, 4096, "%.4000s\n", why.c_str());
    return false;
  }
  width_ = image.width;
  height_ = image.height;
  pixels_ = std::move(image.pixels);
  mean_ = std::accumulate(pixels_.begin(), pixels_.end(), 0.0) / static_cast<double>(pixels_.size());
  return true;
}

double SliceImage::At(double x, double y) const {
  if (!(x >= 0.0 && y >= 0.0 && x < width_ && y < height_)) return mean_;
  const double fx = std::clamp(x - 0.5, 0.0, width_ - 1.0), fy = std::clamp(y - 0.5, 0.0, height_ - 1.0);
  // Slices are at least a section's side, 64 pixels, so a cell always has two pixels a side.
  const int x0 = std::min(static_cast<int>(fx), width_ - 2), y0 = std::min(static_cast<int>(fy), height_ - 2);
  const double tx = fx - x0, ty = fy - y0;
  const double top = (1 - tx) * Pixel(x0, y0) + tx * Pixel(x0 + 1, y0);
  const double bottom = (1 - tx) * Pixel(x0, y0 + 1) + tx * Pixel(x0 + 1, y0 + 1);
  return (1 - ty) * top + ty * bottom;
}

}  // namespace demopair
