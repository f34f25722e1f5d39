// picture_scale.h -- shrinking what would make a picture wider than a screen.
#ifndef PAIRREG_PICTURE_SCALE_H
#define PAIRREG_PICTURE_SCALE_H

#include <vector>

#include "rgb_picture.h"

namespace pictures {

constexpr int kMaxPictureWidth = 2048;

// The smallest whole factor that brings a picture `width` pixels wide
// down to kMaxPictureWidth or less (1 when it fits already).
int ShrinkFactor(int width);

// The side of a size x size image shrunk by `factor`: ceil(size / factor).
int ShrunkSide(int size, int factor);

// A size x size grey image shrunk by `factor`: each pixel the mean of a
// factor x factor block, the blocks at the right and bottom edges cut to
// the image. The result is ShrunkSide pixels a side.
std::vector<unsigned char> ShrinkGray(const unsigned char *pixels, int size, int factor);

// Where the full-resolution position (x, y) falls in a picture shrunk by
// `factor`.
Point ShrunkPosition(double x, double y, int factor);

}  // namespace pictures

#endif  // PAIRREG_PICTURE_SCALE_H
