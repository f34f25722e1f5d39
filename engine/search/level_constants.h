// level_constants.h -- the search constants of one map level.
#ifndef PAIRREG_ENGINE_LEVEL_CONSTANTS_H
#define PAIRREG_ENGINE_LEVEL_CONSTANTS_H

#include "search_settings.h"

namespace pairreg {

struct LevelConstants {
  int sweeps;          // ceil(2^L * 4 * sweepFactor): 256 at level 6
  float logStepMin;    // ln(0.02 / spacing): steps of 0.02 pixels at least
  float logStepRange;  // ln(0.5) - logStepMin
  float minCount;      // valid pixel weight a correlation needs: half the level's
};

// The constants of map level `mapLevel` whose image level has
// imageWidth x imageHeight pixels.
// `sweepFactor` scales the sweep count (the fixed search uses
// kSweepFactor).
LevelConstants MakeLevelConstants(int mapLevel, int imageWidth,
                                  int imageHeight,
                                  float sweepFactor = kSweepFactor);

// The weight of valid pixels a correlation needs on a level whose usable
// pixels weigh `usablePixels` in all: kMinCoveragePercent of it.
float CoverageThreshold(float usablePixels);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_LEVEL_CONSTANTS_H
