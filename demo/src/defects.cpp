// defects.cpp -- draws a fold and a crack across the moving image and gives what each shows and how it moves the tissue beside it.
#include "defects.h"

#include <algorithm>
#include <cmath>

#include "defect_band.h"

namespace demopair {

namespace {

constexpr double kMaskMargin = 2.0;  // pixels beyond a band that are unusable too

// A band at a random angle through a point of the image's inner half, bent
// so gently that its radius of curvature stays above the image side.
DemoDefect DrawBand(int size, double width, double jump, RandomSource &random) {
  DemoDefect band{};
  band.present = 1;
  band.pointX = random.Uniform(0.25 * size, 0.75 * size);
  band.pointY = random.Uniform(0.25 * size, 0.75 * size);
  const double angle = random.Uniform(0.0, 2.0 * M_PI);
  band.normalX = std::cos(angle);
  band.normalY = std::sin(angle);
  band.bend = random.Uniform(-0.5, 0.5) / size;
  band.width = width;
  band.jump = jump;
  return band;
}

bool Inside(const DemoDefect &band, double x, double y, double margin) {
  return band.present && std::fabs(DemoDefectDistance(&band, x, y)) < 0.5 * band.width + margin;
}

// Half the jump on each side, away from the band for a fold (the map sends
// the sides' pixels to reference tissue further apart than they stand).
void AddSideShift(const DemoDefect &band, double x, double y, double *dx, double *dy) {
  if (!band.present) return;
  const BandPoint at = LocateOnBand(band, x, y);
  const double half = (at.distance >= 0.0 ? 0.5 : -0.5) * band.jump;
  *dx += half * at.normalX;
  *dy += half * at.normalY;
}

}  // namespace

Defects::Defects(int size, unsigned flags, RandomSource &random) {
  const double foldWidth = std::max(12.0, 0.03 * size);
  fold_ = DrawBand(size, foldWidth, foldWidth, random);
  for (double &phase : streakPhase_) phase = random.Uniform(0.0, 2.0 * M_PI);
  alongPhase_ = random.Uniform(0.0, 2.0 * M_PI);
  alongWavelength_ = random.Uniform(0.1, 0.3) * size;
  const double gap = random.Uniform(6.0, 15.0);
  crack_ = DrawBand(size, gap, -gap, random);
  if (!(flags & DEMO_DEFECT_FOLD)) fold_ = DemoDefect{};
  if (!(flags & DEMO_DEFECT_CRACK)) crack_ = DemoDefect{};
}

double Defects::LargestShift() const {
  return 0.5 * (std::fabs(fold_.jump) + std::fabs(crack_.jump));
}

void Defects::AddDisplacement(double x, double y, double *dx, double *dy) const {
  AddSideShift(fold_, x, y, dx, dy);
  AddSideShift(crack_, x, y, dx, dy);
}

Defects::Shows Defects::At(double x, double y) const {
  if (Inside(crack_, x, y, 0.0)) return Shows::kResin;
  if (Inside(fold_, x, y, 0.0)) return Shows::kFold;
  return Shows::kTissue;
}

// Tissue lying over itself: darkest along the middle, with streaks that run
// along the band and fade in and out along it.
double Defects::FoldGray(double x, double y) const {
  constexpr double kGray = 75.0, kMiddleDepth = 20.0, kStreakDepth = 12.0;
  const double periods[kStreaks] = {0.45, 0.23, 0.13};  // of the band's width
  const BandPoint at = LocateOnBand(fold_, x, y);
  const double across = 2.0 * at.distance / fold_.width;
  double streaks = 0.0;
  for (int k = 0; k < kStreaks; ++k)
    streaks += std::sin(2.0 * M_PI * at.distance / (periods[k] * fold_.width) + streakPhase_[k]);
  const double fading = 1.0 + 0.4 * std::sin(2.0 * M_PI * at.along / alongWavelength_ + alongPhase_);
  return kGray - kMiddleDepth * (1.0 - across * across) + kStreakDepth * fading * streaks / kStreaks;
}

bool Defects::Usable(double x, double y) const {
  return !Inside(fold_, x, y, kMaskMargin) && !Inside(crack_, x, y, kMaskMargin);
}

}  // namespace demopair
