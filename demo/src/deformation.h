// deformation.h -- the demo pair's known smooth deformation: a few long waves, a slight rotation and scaling, and a shift.
#ifndef PAIRREG_DEMOPAIR_DEFORMATION_H
#define PAIRREG_DEMOPAIR_DEFORMATION_H

#include "random_source.h"

namespace demopair {

class Deformation {
 public:
  // A deformation of an image of `size` pixels whose displacement reaches
  // `maxDisplacement` pixels at its largest over the image.
  Deformation(int size, double maxDisplacement, RandomSource &random);

  // The displacement, in pixels, of the continuous image position (x, y).
  void Displacement(double x, double y, double *dx, double *dy) const;

 private:
  struct Wave {
    double kx, ky;  // radians per pixel
    double phase;
    double ax, ay;  // pixels of displacement along x and y
  };
  static constexpr int kWaves = 3;
  Wave waves_[kWaves];
  double centre_;
  double rotation_, scaling_;  // radians and relative change, about the centre
  double shiftX_, shiftY_;     // pixels
  double gain_ = 1.0;          // brings the largest displacement to the asked one
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_DEFORMATION_H
