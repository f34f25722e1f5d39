// level_constants.h -- the search constants of one map level.
#ifndef PAIRREG_ENGINE_LEVEL_CONSTANTS_H
#define PAIRREG_ENGINE_LEVEL_CONSTANTS_H

#include "search_settings.h"

namespace pairreg {

struct LevelConstants {
  int sweeps;          // ceil(2^L * 4 * sweepFactor): 256 at level 6
  float logStepMin;    // ln(0.02 / spacing): steps of 0.02 pixels at least
  float logStepRange;  // ln(0.5) - logStepMin
  float minCount;      // valid pixels a correlation needs: half the level
};

// The constants of map level `mapLevel` whose image level has
// imageWidth x imageHeight pixels.
// `sweepFactor` scales the sweep count (the fixed search uses
// kSweepFactor).
LevelConstants MakeLevelConstants(int mapLevel, int imageWidth,
                                  int imageHeight,
                                  float sweepFactor = kSweepFactor);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_LEVEL_CONSTANTS_H
