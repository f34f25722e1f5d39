// top_map_test.cpp -- the initial map resampled into the 2 x 2 nodes of the top level.
#include "top_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "search_fixtures.h"

namespace {

using pairreg::InitialMapToTop;
using pairreg::MeshNode;
using pairreg_test::IdentityMap;

void ExpectNodes(const MeshNode (&expected)[4], const MeshNode (&actual)[4]) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].x, actual[i].x);
    EXPECT_EQ(expected[i].y, actual[i].y);
  }
}

TEST(TopMap, IdentityMapsGiveTheIdentityCornersAtTheTopLevel) {
  struct Case {
    const char *name;
    int topLevel, mapLevel, nodes, offsetX, offsetY;
  };
  const Case kCases[] = {
      // Far corners at grid coordinate 4: clamped to ix = 2, tx = 2.
      {"level 8, 4 x 4 on 1024", 10, 8, 4, 0, 0},
      {"level P, 2 x 2", 10, 10, 2, 0, 0},
      {"level 6, 2 x 2 on 64", 6, 6, 2, 0, 0},
      {"offset grid, corner 0 extrapolated", 9, 7, 3, 1, 1},
      {"negative offsets, grid beyond the image", 8, 6, 8, -2, -1},
      {"finer map than the top", 7, 3, 20, 0, 0},
  };
  const MeshNode identity[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<MapElement> map = IdentityMap(c.nodes, c.offsetX, c.offsetY);
    MeshNode top[4];
    InitialMapToTop(c.topLevel, c.mapLevel, c.nodes, c.nodes, c.offsetX, c.offsetY,
                    map.data(), top);
    ExpectNodes(identity, top);
  }
}

TEST(TopMap, CornersBeyondTheGridAreExtrapolatedNotClamped) {
  // A level-8 map of 2 x 3 nodes on a 1024 image (P = 10): x = 3i + 1,
  // y = 0.5 j - 2. The corners fall at grid coordinates 0 and 4, far
  // beyond the last node in both directions.
  std::vector<MapElement> map;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) map.push_back({3.0f * i + 1.0f, 0.5f * j - 2.0f, 1.0f});
  MeshNode top[4];
  InitialMapToTop(10, 8, 2, 3, 0, 0, map.data(), top);
  // At grid (4, 4): x = 13, y = 0; in top units (x 256 / 1024).
  const MeshNode expected[4] = {{0.25f, -0.5f}, {3.25f, -0.5f}, {0.25f, 0.0f}, {3.25f, 0.0f}};
  ExpectNodes(expected, top);
}

TEST(TopMap, OffsetsShiftWhichNodesAreRead) {
  // A level-10 map with offsets (-1, -1): image corner (0, 0) is node (1, 1).
  std::vector<MapElement> map(9, MapElement{-7.0f, -7.0f, 1.0f});
  map[4] = {0.5f, 0.25f, 1.0f};
  map[5] = {1.5f, 0.25f, 1.0f};
  map[7] = {0.5f, 1.25f, 1.0f};
  map[8] = {1.5f, 1.25f, 1.0f};
  MeshNode top[4];
  InitialMapToTop(10, 10, 3, 3, -1, -1, map.data(), top);
  const MeshNode expected[4] = {{0.5f, 0.25f}, {1.5f, 0.25f}, {0.5f, 1.25f}, {1.5f, 1.25f}};
  ExpectNodes(expected, top);
}

TEST(TopMapDeathTest, UnsupportedInitialMapsAreRefused) {
  const std::vector<MapElement> map = IdentityMap(4);
  MeshNode top[4];
  EXPECT_DEATH(InitialMapToTop(10, 8, 1, 4, 0, 0, map.data(), top),
               "The initial map needs at least 2 x 2 nodes; it has 1 x 4\\.");
  EXPECT_DEATH(InitialMapToTop(10, 8, 4, 0, 0, 0, map.data(), top),
               "at least 2 x 2 nodes; it has 4 x 0");
  EXPECT_DEATH(InitialMapToTop(10, 8, 4, 4, 0, 0, nullptr, top),
               "The initial map is missing \\(null pointer\\)");
  EXPECT_DEATH(InitialMapToTop(10, 8, 4, 4, 2000000000, 0, map.data(), top),
               "The initial map does not reach the image");
  // A map level so fine that 2^m underflows gives no finite grid position.
  EXPECT_DEATH(InitialMapToTop(10, -200, 4, 4, 0, 0, map.data(), top),
               "The initial map does not reach the image");
}

}  // namespace
