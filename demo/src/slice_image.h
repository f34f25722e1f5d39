// slice_image.h -- one registered slice of a specimen folder in memory, sampled at continuous positions of its own pixel grid.
#ifndef PAIRREG_DEMOPAIR_SLICE_IMAGE_H
#define PAIRREG_DEMOPAIR_SLICE_IMAGE_H

#include <string>
#include <vector>

namespace demopair {

class SliceImage {
 public:
  // Reads the slice into 8 bits; false with one line in `error`.
  bool Read(const std::string &path, char *error);

  // The gray at the continuous position (x, y), pixel p covering [p, p + 1):
  // bilinear between pixel centres, the edge pixels reaching on to the
  // slice's border, and the slice's mean gray beyond it, so that a section
  // shows nothing there that could be matched.
  double At(double x, double y) const;

 private:
  double Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  int width_ = 0, height_ = 0;
  std::vector<unsigned char> pixels_;
  double mean_ = 0.0;
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SLICE_IMAGE_H
