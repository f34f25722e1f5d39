// stack_parts_test.cpp -- the stack's plan of pairs and its placement algebra.
#include <gtest/gtest.h>

#include <cmath>

#include "neighbour_pairs.h"
#include "section_placement.h"

namespace {

std::vector<StackSectionFile> Stack(const std::string &presence) {
  std::vector<StackSectionFile> sections;
  for (char c : presence) {
    StackSectionFile s;
    s.entry.missing = c == '-';
    sections.push_back(s);
  }
  return sections;
}

std::string Plan(const std::string &presence, int k) {
  std::string text;
  for (const NeighbourPair &p : PlanNeighbourPairs(Stack(presence), k))
    text += std::to_string(p.a) + std::to_string(p.b) + " ";
  return text;
}

TEST(NeighbourPairs, EachSectionMeetsTheNextKAndNoGapSplitsTheStack) {
  EXPECT_EQ(Plan("xxxx", 2), "01 02 12 13 23 ");
  EXPECT_EQ(Plan("xxxx", 1), "01 12 23 ");
  EXPECT_EQ(Plan("xx-xx", 2), "01 13 34 ");
  // Two lost sections leave no partner within 2: the next one still is.
  EXPECT_EQ(Plan("x--xx", 2), "03 34 ");
  EXPECT_EQ(Plan("x---x", 1), "04 ");
}

TEST(SectionPlacement, ComposesInvertsAndFitsRigidTransforms) {
  pairreg::RigidPlacement p;
  p.angle = 0.1;
  p.tx = 5;
  p.ty = -3;
  p.cx = 100;
  p.cy = 50;
  const StackAffine a = AffineOf(p);
  double x, y;
  Apply(a, p.cx, p.cy, &x, &y);  // the centre only moves
  EXPECT_NEAR(x, 105, 1e-9);
  EXPECT_NEAR(y, 47, 1e-9);
  EXPECT_NEAR(AngleOf(a), 0.1, 1e-12);
  const StackAffine identity = Compose(Inverse(a), a);
  for (int k : {0, 3}) EXPECT_NEAR(identity.a[k], 0, 1e-9);
  for (int k : {1, 5}) EXPECT_NEAR(identity.a[k], 1, 1e-12);

  // A map that is `a` sampled at level 5 fits back to `a`.
  std::vector<MapElement> nodes;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 6; ++i) {
      Apply(a, i * 32.0, j * 32.0, &x, &y);
      nodes.push_back({static_cast<float>(x / 32), static_cast<float>(y / 32), 1});
    }
  StackAffine fitted;
  ASSERT_TRUE(FitRigid(nodes.data(), 5, 6, 5, 0, 0, &fitted));
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(fitted.a[k], a.a[k], 1e-3) << k;
}

}  // namespace
