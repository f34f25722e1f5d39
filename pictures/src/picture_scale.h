// picture_scale.h -- shrinking what would make a picture larger than a screen.
#ifndef PAIRREG_PICTURE_SCALE_H
#define PAIRREG_PICTURE_SCALE_H

#include <vector>

#include "rgb_picture.h"

namespace pictures {

constexpr int kMaxPictureSide = 2048;

// A grey image held by the picture writers, row-major.
struct GrayImage {
  std::vector<unsigned char> pixels;
  int width, height;
};

// The smallest whole factor that brings a picture of width x height pixels
// down to at most kMaxPictureSide a side (1 when it fits already).
int ShrinkFactor(int width, int height);

// A side of `size` pixels shrunk by `factor`: ceil(size / factor).
int ShrunkSide(int size, int factor);

// A width x height grey image shrunk by `factor`: each pixel the mean of a
// factor x factor block, the blocks at the right and bottom edges cut to
// the image.
GrayImage ShrinkGray(const unsigned char *pixels, int width, int height, int factor);

// Where the full-resolution position (x, y) falls in a picture shrunk by
// `factor`.
Point ShrunkPosition(double x, double y, int factor);

}  // namespace pictures

#endif  // PAIRREG_PICTURE_SCALE_H
