// level_constants.cpp -- sweep count, step range and coverage threshold of a map level.
#include "level_constants.h"

#include <cmath>

#include "search_settings.h"

namespace pairreg {

LevelConstants MakeLevelConstants(int mapLevel, int imageWidth,
                                  int imageHeight, float sweepFactor) {
  const int imageLevel = mapLevel - kCellLevelShift;
  LevelConstants constants;
  constants.sweeps = static_cast<int>(std::ceil(
      std::ldexp(1.0, mapLevel) * (4.0 * static_cast<double>(sweepFactor))));
  // Spacing is 2^(L - (L - 6)) = 64 pixels of the image level per map unit.
  const double spacing = std::ldexp(1.0, mapLevel - imageLevel);
  constants.logStepMin = static_cast<float>(std::log(0.02 / spacing));
  constants.logStepRange = kLogStepMax - constants.logStepMin;
  constants.minCount =
      CoverageThreshold(static_cast<float>(imageWidth) * static_cast<float>(imageHeight));
  return constants;
}

float CoverageThreshold(float usablePixels) {
  return static_cast<float>(static_cast<double>(usablePixels * kMinCoveragePercent) * 0.01);
}

}  // namespace pairreg
