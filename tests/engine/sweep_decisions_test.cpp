// sweep_decisions_test.cpp -- the baseline totals and the accept / reject rule of node moves.
#include "sweep_decisions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "correlation.h"

namespace {

using pairreg::LevelState;
using pairreg::MeshNode;

struct Pair {
  float a, b;
};

// Six statistics of a set of value pairs, exact in float for small integers.
std::vector<float> StatsOf(const std::vector<Pair> &pairs) {
  std::vector<float> s(6, 0.0f);
  for (const Pair &p : pairs) {
    s[0] += 1;
    s[1] += p.a;
    s[2] += p.a * p.a;
    s[3] += p.b;
    s[4] += p.b * p.b;
    s[5] += p.a * p.b;
  }
  return s;
}

// A 2 x 1 mesh (two cells, 3 x 2 nodes) with buffers held by vectors.
struct TwoCellLevel {
  std::vector<MeshNode> cur, prop, next;
  std::vector<float> curStats, propStats, curSpring, propSpring;
  LevelState state;

  TwoCellLevel() {
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 2; ++i) cur.push_back({float(i), float(j)});
    prop = cur;
    next = cur;
    curStats.assign(12, 0.0f);
    propStats.assign(12, 0.0f);
    curSpring.assign(2, 0.0f);
    propSpring.assign(2, 0.0f);
    state.w = 2;
    state.h = 1;
    state.constants.minCount = 1.0f;
    state.curMap = cur.data();
    state.propMap = prop.data();
    state.nextMap = next.data();
    state.curStats = curStats.data();
    state.propStats = propStats.data();
    state.curSpring = curSpring.data();
    state.propSpring = propSpring.data();
  }
  void SetTrialCell(int cell, const std::vector<float> &stats, float spring) {
    std::memcpy(&state.propStats[6 * cell], stats.data(), 6 * sizeof(float));
    state.propSpring[cell] = spring;
  }
  // Sweep 0 with the given trial statistics for both cells.
  void Baseline(const std::vector<float> &cell0, const std::vector<float> &cell1) {
    SetTrialCell(0, cell0, 0.0f);
    SetTrialCell(1, cell1, 0.0f);
    pairreg::AcceptBaseline(&state);
  }
  // Trial statistics equal to the accepted ones, as after a fresh sweep.
  void CopyAcceptedToTrial() {
    std::memcpy(state.propStats, state.curStats, 12 * sizeof(float));
    std::memcpy(state.propSpring, state.curSpring, 2 * sizeof(float));
  }
};

const std::vector<Pair> kLoose = {{1, 1}, {2, 3}, {3, 2}, {4, 5}};   // r ~ 0.83
const std::vector<Pair> kTight = {{1, 1}, {2, 2}, {3, 3}, {4, 5}};   // r ~ 0.98

TEST(SweepDecisions, BaselineTotalsAllCellsAndExchangesTheArrays) {
  TwoCellLevel level;
  float *trialStats = level.state.propStats;
  level.Baseline(StatsOf(kLoose), StatsOf(kTight));
  EXPECT_EQ(trialStats, level.state.curStats);
  std::vector<Pair> both = kLoose;
  both.insert(both.end(), kTight.begin(), kTight.end());
  const std::vector<float> all = StatsOf(both);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(double(all[s]), level.state.totals[s]);
  EXPECT_EQ(0.0, level.state.totals[6]);
  EXPECT_EQ(pairreg::StatsCorrelation(level.state.totals, 1.0f), level.state.correlation);
  EXPECT_EQ(-level.state.correlation, level.state.curEnergy);
}

TEST(SweepDecisions, EqualEnergyIsRejected) {
  TwoCellLevel level;
  level.Baseline(StatsOf(kLoose), StatsOf(kLoose));
  level.CopyAcceptedToTrial();
  const double energy = level.state.curEnergy;
  level.prop[0] = {0.25f, 0.125f};  // a trial position whose sums do not change
  pairreg::DecideMoves(&level.state, 0, 0, 5);
  EXPECT_EQ(0.0f, level.cur[0].x);
  EXPECT_EQ(0.0f, level.cur[0].y);
  EXPECT_EQ(energy, level.state.curEnergy);
}

TEST(SweepDecisions, HigherEnergyIsRejectedLowerAccepted) {
  TwoCellLevel level;
  level.Baseline(StatsOf(kLoose), StatsOf(kLoose));
  level.CopyAcceptedToTrial();
  // Node (0, 0) touches cell 0 only, node (2, 0) cell 1 only.
  level.prop[0] = {0.1f, 0.0f};
  level.prop[2] = {2.1f, 0.0f};
  level.SetTrialCell(0, StatsOf(kTight), 0.0f);          // better correlation
  level.SetTrialCell(1, StatsOf(kTight), 0.5f);          // but a stretched spring
  pairreg::DecideMoves(&level.state, 0, 0, 3);
  EXPECT_EQ(0.1f, level.cur[0].x);
  EXPECT_EQ(0.1f, level.next[0].x);
  EXPECT_EQ(2.0f, level.cur[2].x);
  EXPECT_EQ(2.0f, level.next[2].x);
  EXPECT_EQ(StatsOf(kTight)[5], level.state.curStats[5]);
  EXPECT_EQ(StatsOf(kLoose)[5], level.state.curStats[11]);
}

TEST(SweepDecisions, MovesGoodAloneAreAllAppliedEvenWhenTogetherWorse) {
  // Six pixels per cell, minCount 10: each move drops two pixels of its
  // cell and sharpens it, leaving 10 in all; both together leave 8, too few
  // for a correlation.
  TwoCellLevel level;
  level.state.constants.minCount = 10.0f;
  const std::vector<Pair> six = {{1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 1}, {6, 6}};
  level.Baseline(StatsOf(six), StatsOf(six));
  ASSERT_GT(level.state.correlation, -1.0);
  level.CopyAcceptedToTrial();
  level.prop[0] = {0.2f, 0.0f};
  level.prop[2] = {1.8f, 0.0f};
  level.SetTrialCell(0, StatsOf(kTight), 0.0f);
  level.SetTrialCell(1, StatsOf(kTight), 0.0f);
  pairreg::DecideMoves(&level.state, 0, 0, 1);
  EXPECT_EQ(0.2f, level.cur[0].x);
  EXPECT_EQ(1.8f, level.cur[2].x);
  // The totals now hold the combined state: 8 pixels, no correlation.
  EXPECT_EQ(8.0, level.state.totals[0]);
  EXPECT_EQ(-1000000.0, level.state.correlation);
  EXPECT_EQ(1000000.0, level.state.curEnergy);
}

TEST(SweepDecisions, MoveThatMakesTheCorrelationValidIsAccepted) {
  // Too few pixels at first (4 of minCount 6): the energy is a million. A
  // move that brings cell 1 to six pixels makes a correlation possible,
  // even a poor one, and lowers the energy by about a million.
  TwoCellLevel level;
  level.state.constants.minCount = 6.0f;
  level.Baseline(StatsOf({{1, 1}, {2, 3}}), StatsOf({{3, 2}, {4, 4}}));
  ASSERT_EQ(1000000.0, level.state.curEnergy);
  level.CopyAcceptedToTrial();
  level.prop[2] = {2.3f, 0.1f};
  level.SetTrialCell(1, StatsOf({{3, 2}, {4, 4}, {5, 1}, {6, 2}}), 0.25f);
  pairreg::DecideMoves(&level.state, 0, 0, 9);
  EXPECT_EQ(2.3f, level.cur[2].x);
  EXPECT_EQ(6.0, level.state.totals[0]);
  EXPECT_EQ(0.25, level.state.totals[6]);
  EXPECT_GT(level.state.correlation, -1.0);
  EXPECT_LT(level.state.curEnergy, 2.0);
}

TEST(SweepDecisions, OnlyTheDecidedClassIsTouched) {
  TwoCellLevel level;
  level.Baseline(StatsOf(kLoose), StatsOf(kLoose));
  level.CopyAcceptedToTrial();
  level.SetTrialCell(0, StatsOf(kTight), 0.0f);
  level.SetTrialCell(1, StatsOf(kTight), 0.0f);
  level.prop[1] = {1.1f, 0.0f};  // class (1, 0): both cells
  level.prop[3] = {0.0f, 1.1f};  // class (0, 1): not decided here
  pairreg::DecideMoves(&level.state, 1, 0, 2);
  EXPECT_EQ(1.1f, level.cur[1].x);
  EXPECT_EQ(1.0f, level.cur[3].y);
  // Both cells changed: the totals gained both differences.
  const std::vector<float> tight = StatsOf(kTight);
  EXPECT_EQ(2.0 * tight[5], level.state.totals[5]);
}

}  // namespace
