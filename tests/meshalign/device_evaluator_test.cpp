// device_evaluator_test.cpp -- the device evaluator refuses masks rather than weigh masked pixels as valid.
#include "device_evaluator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives BeginLevel an otherwise plain 64-pixel level with one weight plane set, first the image's,
// then the reference's, and expects the process to die with the mask message. The weights are all
// 1, so the plane's presence alone must cause the refusal.
TEST(DeviceEvaluatorDeathTest, RefusesWeightPlanes) {
  const std::vector<float> pixels(64 * 64, 1.0f);
  pairreg::EvalLevel level{};
  level.width = level.height = level.refWidth = level.refHeight = 64;
  level.image = level.reference = pixels.data();
  level.nodesX = level.nodesY = 2;
  level.tilesX = level.tilesY = 2;
  level.spacing = 64.0f;
  level.limitX = level.limitY = 1.0f;
  for (const bool onImage : {true, false}) {
    SCOPED_TRACE(onImage ? "image weights" : "reference weights");
    pairreg::EvalLevel masked = level;
    (onImage ? masked.imageWeight : masked.referenceWeight) = pixels.data();
    pairreg::DeviceEvaluator evaluator;
    EXPECT_DEATH(evaluator.BeginLevel(masked), "The device evaluator cannot take masks");
  }
}

}  // namespace
