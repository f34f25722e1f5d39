// spring_energy_test.cpp -- rest lengths of the cell edges and the spring energy of a moved node.
#include "spring_energy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "search_fixtures.h"

namespace {

using pairreg::MeshNode;
using pairreg_test::IdentityMesh;

TEST(SpringEnergy, EdgesRunLeftDownBottomRightTopLeft) {
  // One cell with P00 (0,0), P10 (2,0), P01 (0,3), P11 (2,4).
  const MeshNode map[4] = {{0, 0}, {2, 0}, {0, 3}, {2, 4}};
  float lengths[4];
  pairreg::CellEdgeLengths(map, 1, 0, 0, lengths);
  EXPECT_EQ(3.0f, lengths[0]);                 // P00 - P01
  EXPECT_EQ(std::sqrt(5.0f), lengths[1]);      // P01 - P11
  EXPECT_EQ(4.0f, lengths[2]);                 // P11 - P10
  EXPECT_EQ(2.0f, lengths[3]);                 // P10 - P00
}

TEST(SpringEnergy, ZeroAtRestAndSquaredStretchOtherwise) {
  const int w = 2, h = 2;
  std::vector<MeshNode> map = IdentityMesh(w, h);
  std::vector<float> rest(4 * w * h);
  pairreg::ComputeRestLengths(map.data(), w, h, rest.data());
  for (float r : rest) EXPECT_EQ(1.0f, r);
  std::vector<float> spring(w * h, -1.0f);
  pairreg::ComputeSpringEnergies(map.data(), w, h, rest.data(), spring.data());
  for (float s : spring) EXPECT_EQ(0.0f, s);

  // Moving the centre node right by 0.5 stretches one edge of each cell
  // by 0.5 and tilts another to sqrt(1.25).
  map[4].x += 0.5f;
  pairreg::ComputeSpringEnergies(map.data(), w, h, rest.data(), spring.data());
  const float tilt = std::sqrt(1.25f) - 1.0f;
  const float shrink = 0.5f - 1.0f;
  // Cell 0 (upper left): edges 1 (P01-P11 = (0,1)-(1.5,1)) and 2 (P11-P10).
  EXPECT_EQ(((0.0f + 0.25f) + tilt * tilt) + 0.0f, spring[0]);
  // Cell 1 (upper right): edge 0 (P00-P01 = (1,0)-(1.5,1)), edge 1 shrinks.
  EXPECT_EQ(((tilt * tilt + shrink * shrink) + 0.0f) + 0.0f, spring[1]);
  EXPECT_GT(spring[2], 0.0f);
  EXPECT_GT(spring[3], 0.0f);
}

}  // namespace
