// map_handoff_test.cpp -- refinement of a level's node map into the next finer level.
#include "map_handoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pairreg::MeshNode;
using pairreg::RefineNodeMap;

// Refines small coarse maps and compares each finer node with the value its position calls for.
// Cells halve in size, so coordinates double: a shared node is twice the coarse one, an edge
// midpoint the sum of its two ends, a cell centre half the sum of four corners.
TEST(MapHandoff, OneCellFollowsTheTableOfParities) {
  const MeshNode coarse[4] = {{0.1f, 1.0f}, {1.3f, 0.2f}, {0.7f, 2.9f}, {2.5f, 3.3f}};
  MeshNode finer[9];
  RefineNodeMap(coarse, 1, 1, finer);
  // Row by row in x: the corner gives 0.2, the edge 1.4, the centre 4.6 / 2 = 2.3.
  const float expectedX[9] = {
      2.0f * 0.1f, 1.3f + 0.1f, 2.0f * 1.3f,
      0.7f + 0.1f, 0.5f * (((0.1f + 1.3f) + 0.7f) + 2.5f), 2.5f + 1.3f,
      2.0f * 0.7f, 2.5f + 0.7f, 2.0f * 2.5f};
  const float expectedY[9] = {
      2.0f * 1.0f, 0.2f + 1.0f, 2.0f * 0.2f,
      2.9f + 1.0f, 0.5f * (((1.0f + 0.2f) + 2.9f) + 3.3f), 3.3f + 0.2f,
      2.0f * 2.9f, 3.3f + 2.9f, 2.0f * 3.3f};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expectedX[i], finer[i].x);
    EXPECT_EQ(expectedY[i], finer[i].y);
  }
}

TEST(MapHandoff, IdentityStaysTheIdentityInHalfUnits) {
  const int w = 4, h = 2;
  std::vector<MeshNode> coarse;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) coarse.push_back({float(i), float(j)});
  // 4 x 2 cells become 8 x 4, with 9 x 5 nodes.
  std::vector<MeshNode> finer((2 * w + 1) * (2 * h + 1));
  RefineNodeMap(coarse.data(), w, h, finer.data());
  for (int Y = 0; Y <= 2 * h; ++Y) {
    for (int X = 0; X <= 2 * w; ++X) {
      SCOPED_TRACE(testing::Message() << X << "," << Y);
      EXPECT_EQ(float(X), finer[Y * (2 * w + 1) + X].x);
      EXPECT_EQ(float(Y), finer[Y * (2 * w + 1) + X].y);
    }
  }
}

}  // namespace
