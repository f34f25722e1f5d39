// level_constants_test.cpp -- sweep count, step range and coverage threshold of a level.
#include "level_constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pairreg::LevelConstants;
using pairreg::MakeLevelConstants;

TEST(LevelConstants, SweepsAndCoverageFollowTheLevel) {
  struct Case {
    const char *name;
    int mapLevel, imageSide, sweeps;
    float minCount;
  };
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

TEST(LevelConstants, StepRangeRunsFrom2HundredthsOfAPixelToHalfACell) {
  for (int level = 6; level <= 12; ++level) {
    SCOPED_TRACE(level);
    const LevelConstants constants = MakeLevelConstants(level, 64, 64);
    EXPECT_EQ(static_cast<float>(std::log(0.02 / 64.0)), constants.logStepMin);
    EXPECT_FLOAT_EQ(-8.070906f, constants.logStepMin);
    EXPECT_EQ(-0.6931472f - constants.logStepMin, constants.logStepRange);
    EXPECT_FLOAT_EQ(7.3777585f, constants.logStepRange);
    // The end points of the step length: 0.02 pixels and half a cell.
    EXPECT_NEAR(0.0003125, std::exp(constants.logStepMin), 1e-9);
    EXPECT_NEAR(0.5, std::exp(constants.logStepMin + constants.logStepRange), 1e-6);
  }
}

}  // namespace
