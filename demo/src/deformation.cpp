// deformation.cpp -- draws a smooth deformation and scales it so that its largest displacement is the one asked for.
#include "deformation.h"

#include <algorithm>
#include <cmath>

namespace demopair {

Deformation::Deformation(int size, double maxDisplacement, RandomSource &random)
    : centre_(0.5 * size) {
  // Wavelengths are tied to the image side but never shorter than a few
  // mesh cells of 64 pixels, so that the finest mesh can follow them.
  const double span = std::max(size, 512);
  const double cycles[kWaves] = {random.Uniform(0.5, 0.8), random.Uniform(0.9, 1.3),
                                 random.Uniform(1.4, 1.9)};
  const double weights[kWaves] = {1.0, 0.6, 0.35};
  for (int i = 0; i < kWaves; ++i) {
    const double direction = random.Uniform(0.0, 2.0 * M_PI);
    const double k = 2.0 * M_PI * cycles[i] / span;
    const double along = random.Uniform(0.0, 2.0 * M_PI);
    waves_[i] = {k * std::cos(direction), k * std::sin(direction), random.Uniform(0.0, 2.0 * M_PI),
                 weights[i] * std::cos(along), weights[i] * std::sin(along)};
  }
  rotation_ = random.Uniform(-1.0, 1.0) / span;
  scaling_ = random.Uniform(-0.6, 0.6) / span;
  shiftX_ = random.Uniform(-0.4, 0.4);
  shiftY_ = random.Uniform(-0.4, 0.4);

  // Largest displacement over the image, sampled every 1/128 of its side
  // (the waves are far longer than that).
  double largest = 0.0;
  constexpr int kSamples = 128;
  for (int j = 0; j <= kSamples; ++j)
    for (int i = 0; i <= kSamples; ++i) {
      double dx, dy;
      Displacement(static_cast<double>(size) * i / kSamples, static_cast<double>(size) * j / kSamples, &dx, &dy);
      largest = std::max(largest, std::hypot(dx, dy));
    }
  gain_ = largest > 0.0 ? maxDisplacement / largest : 0.0;
}

void Deformation::Displacement(double x, double y, double *dx, double *dy) const {
  const double rx = x - centre_, ry = y - centre_;
  double sx = shiftX_ + scaling_ * rx - rotation_ * ry;
  double sy = shiftY_ + scaling_ * ry + rotation_ * rx;
  for (const Wave &wave : waves_) {
    const double s = std::sin(wave.kx * x + wave.ky * y + wave.phase);
    sx += wave.ax * s;
    sy += wave.ay * s;
  }
  *dx = gain_ * sx;
  *dy = gain_ * sy;
}

}  // namespace demopair
