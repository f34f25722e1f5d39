// rgb_picture.h -- an 8-bit RGB raster that the picture writers draw into.
#ifndef PAIRREG_RGB_PICTURE_H
#define PAIRREG_RGB_PICTURE_H

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pictures {

struct Rgb {
  unsigned char r, g, b;
};

// A position in picture pixels: pixel (i, j) covers the square around (i, j).
struct Point {
  double x, y;
};

// Row-major, top row first, three bytes a pixel; starts black.
class RgbPicture {
 public:
  RgbPicture(int width, int height)
      : width_(width), height_(height), bytes_(static_cast<std::size_t>(width) * height * 3) {}

  int width() const { return width_; }
  int height() const { return height_; }
  const unsigned char *Row(int y) const { return &bytes_[Index(0, y)]; }

  // Points outside the picture are dropped, so that drawings may run off it.
  void Set(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    unsigned char *pixel = &bytes_[Index(x, y)];
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
  }

  void Fill(Rgb colour) {
    for (std::size_t i = 0; i < bytes_.size(); i += 3) {
      bytes_[i] = colour.r;
      bytes_[i + 1] = colour.g;
      bytes_[i + 2] = colour.b;
    }
  }

  // Copies `source`, at most as tall as this picture, with its left edge at
  // column `left`; columns beyond the right edge are dropped.
  void Paste(const RgbPicture &source, int left) {
    const int columns = std::min(source.width_, width_ - left);
    if (left < 0 || columns <= 0) return;
    for (int y = 0; y < std::min(source.height_, height_); ++y)
      std::copy_n(source.Row(y), 3 * columns, &bytes_[Index(left, y)]);
  }

 private:
  std::size_t Index(int x, int y) const {
    return (static_cast<std::size_t>(y) * width_ + x) * 3;
  }

  int width_;
  int height_;
  std::vector<unsigned char> bytes_;
};

}  // namespace pictures

#endif  // PAIRREG_RGB_PICTURE_H
