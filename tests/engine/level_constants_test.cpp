// level_constants_test.cpp -- sweep count, step range and coverage threshold of a level.
#include "level_constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pairreg::LevelConstants;
using pairreg::MakeLevelConstants;

// Compares the search settings of a level with values worked out by hand. The sweep count depends
// on the map level alone, the coverage threshold on the pixels or usable weight alone, and the
// range of step lengths is the same at every level tested.
TEST(LevelConstants, SweepsAndCoverageFollowTheLevel) {
  struct Case {
    const char *name;
    int mapLevel, imageSide, sweeps;
    float minCount;
  };
  // The sweeps are 4 * 2^level, so level 7 gives 512. The threshold is half the pixels: 64 * 64 /
  // 2 = 2048.
  const Case kCases[] = {
      {"level 6 of a 64 image", 6, 64, 256, 2048.0f},
      {"level 6 of a 1024 image", 6, 1024, 256, 524288.0f},
      {"level 7", 7, 128, 512, 8192.0f},
      {"level 10", 10, 64, 4096, 2048.0f},
      {"level 12, top of a 4096 image", 12, 64, 16384, 2048.0f},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const LevelConstants constants = MakeLevelConstants(c.mapLevel, c.imageSide, c.imageSide);
    EXPECT_EQ(c.sweeps, constants.sweeps);
    EXPECT_EQ(c.minCount, constants.minCount);
  }
}

TEST(LevelConstants, CoverageIsHalfTheUsableWeight) {
  const struct {
    const char *name;
    float usable, threshold;
  } kCases[] = {
      {"a whole 1024 level", 1048576.0f, 524288.0f},
      {"1536 x 1024 in a 2048 canvas: 37.5 %", 1572864.0f, 786432.0f},
      {"fractional weights", 1000.5f, 500.25f},
      {"nothing usable", 0.0f, 0.0f},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // Halving a float is exact for these values, so no tolerance is needed.
    EXPECT_EQ(c.threshold, pairreg::CoverageThreshold(c.usable));
  }
  // The fixed search's threshold is the same rule over every pixel.
  EXPECT_EQ(pairreg::CoverageThreshold(4096.0f), MakeLevelConstants(6, 64, 64).minCount);
}

TEST(LevelConstants, StepRangeRunsFrom2HundredthsOfAPixelToHalfACell) {
  for (int level = 6; level <= 12; ++level) {
    SCOPED_TRACE(level);
    const LevelConstants constants = MakeLevelConstants(level, 64, 64);
    EXPECT_EQ(static_cast<float>(std::log(0.02 / 64.0)), constants.logStepMin);
    EXPECT_FLOAT_EQ(-8.070906f, constants.logStepMin);
    // The constant is ln 0.5. The range is a difference of logarithms, so minimum plus range gives
    // the upper end.
    EXPECT_EQ(-0.6931472f - constants.logStepMin, constants.logStepRange);
    EXPECT_FLOAT_EQ(7.3777585f, constants.logStepRange);
    // The end points of the step length: 0.02 pixels and half a cell.
    EXPECT_NEAR(0.0003125, std::exp(constants.logStepMin), 1e-9);
    // The tolerance is wider than for the lower end because float rounding grows with the value.
    EXPECT_NEAR(0.5, std::exp(constants.logStepMin + constants.logStepRange), 1e-6);
  }
}

}  // namespace
