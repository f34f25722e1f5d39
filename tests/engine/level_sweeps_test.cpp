// level_sweeps_test.cpp -- the sweep pipeline against an evaluator that returns scripted sums.
#include "level_sweeps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "search_fixtures.h"

namespace {

using pairreg::LevelState;
using pairreg::MeshNode;

// Returns the sums scripted for each sweep (the same for all four tiles of
// a one-cell mesh) and keeps every trial map it is given.
class ScriptedEvaluator final : public pairreg::SimilarityEvaluator {
 public:
  explicit ScriptedEvaluator(std::vector<std::vector<float>> tileSumsBySweep)
      : script_(std::move(tileSumsBySweep)) {}
  void BeginLevel(const pairreg::EvalLevel &) override {}
  void EndLevel() override {}
  void Start(const MeshNode *trialMap, int sweep) override {
    trialMaps.emplace_back(trialMap, trialMap + 4);
    sweep_ = sweep;
  }
  void Wait(float *tileSums) override {
    for (int tile = 0; tile < 4; ++tile)
      std::memcpy(tileSums + 6 * tile, script_[sweep_].data(), 6 * sizeof(float));
  }
  std::vector<std::vector<MeshNode>> trialMaps;

 private:
  std::vector<std::vector<float>> script_;
  int sweep_ = 0;
};

// One tile of 512 or 600 pixels: values a, b with a chosen spread.
const std::vector<float> kTooFew = {500, 1000, 3000, 1000, 3000, 2500};
const std::vector<float> kValid = {600, 1200, 3600, 1300, 3900, 3400};

TEST(LevelSweeps, SweepDecidesTheClassProposedOneSweepEarlier) {
  // A 64 x 64 level: one cell, four tiles, minCount 2048. Four tiles of
  // 500 pixels are too few; 600 each make a correlation.
  std::vector<MeshNode> curMap = pairreg_test::IdentityMesh(1, 1);
  LevelState state;
  pairreg::PrepareLevel(&state, curMap.data(), 6, 1, 1, 64, 64);
  state.constants.sweeps = 4;
  // Sweeps 0 and 1: the unchanged map, too few pixels. Sweep 2 evaluates
  // the move of node (1, 0) drawn in sweep 1 and finds a correlation; sweep
  // 3 evaluates node (0, 1) and loses it again.
  ScriptedEvaluator evaluator({kTooFew, kTooFew, kValid, kTooFew});
  srand48(21);
  pairreg::RunLevelSweeps(&state, evaluator);

  ASSERT_EQ(4u, evaluator.trialMaps.size());
  const std::vector<MeshNode> identity = pairreg_test::IdentityMesh(1, 1);
  for (int sweep = 0; sweep < 2; ++sweep) {
    EXPECT_EQ(0, std::memcmp(identity.data(), evaluator.trialMaps[sweep].data(), 4 * sizeof(MeshNode)));
  }
  const MeshNode moved = evaluator.trialMaps[2][1];
  EXPECT_FALSE(moved.x == 1.0f && moved.y == 0.0f);
  // Accepted: the energy fell from about a million.
  EXPECT_EQ(moved.x, curMap[1].x);
  EXPECT_EQ(moved.y, curMap[1].y);
  // Rejected: node (0, 1) was tried in sweep 3 and kept its place.
  EXPECT_FALSE(evaluator.trialMaps[3][2].x == 0.0f && evaluator.trialMaps[3][2].y == 1.0f);
  EXPECT_EQ(0.0f, curMap[2].x);
  EXPECT_EQ(1.0f, curMap[2].y);
  EXPECT_EQ(0.0f, curMap[0].x);
  EXPECT_EQ(1.0f, curMap[3].x);
  EXPECT_EQ(2400.0, state.totals[0]);
  EXPECT_GT(state.correlation, -1.0);
  pairreg::ReleaseLevel(&state);
}

}  // namespace
