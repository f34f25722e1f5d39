// spline_taps_test.cpp -- the spline between mesh nodes passes through them and follows any quadratic exactly, ends included.
#include <gtest/gtest.h>

#include "spline_taps.h"

namespace {

using pairreg::AxisTaps;
using pairreg::SplineTaps;

// All three coefficients are nonzero, so taps that get the constant, the linear or the square term
// wrong change the result.
double Quadratic(double x) { return 0.3 * x * x - 1.7 * x + 2.0; }

TEST(SplineTaps, FollowsQuadraticsOnEveryCellOfEveryAxisLength) {
  for (int nodes = 3; nodes <= 7; ++nodes) {
    for (int cell = 0; cell + 1 < nodes; ++cell) {
      // Both ends of the cell are sampled: t = 1.0 in one cell and t = 0.0 in the next must agree
      // on their shared node.
      for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
        SCOPED_TRACE(testing::Message() << nodes << " nodes, cell " << cell << ", t " << t);
        const AxisTaps taps = SplineTaps(cell, t, nodes);
        double value = 0.0, sum = 0.0;
        for (int k = 0; k < taps.count; ++k) {
          ASSERT_GE(taps.node[k], 0);
          ASSERT_LT(taps.node[k], nodes);
          // Strictly rising nodes mean that no node is listed twice, in the end cells too.
          if (k > 0) {
            ASSERT_GT(taps.node[k], taps.node[k - 1]);
          }
          value += taps.weight[k] * Quadratic(taps.node[k]);
          sum += taps.weight[k];
        }
        EXPECT_NEAR(1.0, sum, 1e-12);
        EXPECT_NEAR(Quadratic(cell + t), value, 1e-12);
      }
    }
  }
}

TEST(SplineTaps, PassesThroughTheNodes) {
  // With t = 0 the position is node 2 itself, so the weights are compared exactly, with no
  // tolerance.
  const AxisTaps taps = SplineTaps(2, 0.0, 6);
  for (int k = 0; k < taps.count; ++k)
    EXPECT_EQ(taps.node[k] == 2 ? 1.0 : 0.0, taps.weight[k]) << taps.node[k];
}

// Two nodes cannot fix a quadratic, which is why the test above starts at three.
TEST(SplineTaps, TwoNodesInterpolateLinearly) {
  const AxisTaps taps = SplineTaps(0, 0.25, 2);
  ASSERT_EQ(2, taps.count);
  EXPECT_NEAR(0.75, taps.weight[0], 1e-15);
  EXPECT_NEAR(0.25, taps.weight[1], 1e-15);
}

}  // namespace
