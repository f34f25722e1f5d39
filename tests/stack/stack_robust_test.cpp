// Tests of what holds a stack of real sections together: the rigid placements from the pairs, and
// which pairs are the only links across a place in z.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pair_placements.h"
#include "stack_links.h"

namespace {

constexpr double kSpacing = 32;
constexpr int kNodes = 9;  // a side of each section's mesh: 256 pixels

StackAffine Rigid(double degrees, double tx, double ty) {
  const double a = degrees * M_PI / 180;
  StackAffine r;
  r.a[0] = tx, r.a[1] = std::cos(a), r.a[2] = -std::sin(a);
  r.a[3] = ty, r.a[4] = std::sin(a), r.a[5] = std::cos(a);
  return r;
}

// The correspondences of pair (a, b) as sections placed by `truth` give them.
std::vector<pairreg::StackCorrespondence> Matches(const std::vector<StackAffine> &truth, int a, int b) {
  const StackAffine aToB = Compose(Inverse(truth[b]), truth[a]);
  std::vector<pairreg::StackCorrespondence> matches;
  for (int j = 0; j < kNodes; ++j)
    for (int i = 0; i < kNodes; ++i) {
      double x, y;
      Apply(aToB, i * kSpacing, j * kSpacing, &x, &y);
      matches.push_back({a, b, i, j, x, y, 1.0});
    }
  return matches;
}

// How far section z lies from the truth at its corners, after the one shared transform that
// carries the placements' first section onto its truth.
double LargestError(const std::vector<StackAffine> &placed, const std::vector<StackAffine> &truth) {
  const StackAffine shared = Compose(truth[0], Inverse(placed[0]));
  double largest = 0;
  for (std::size_t z = 0; z < placed.size(); ++z)
    for (const double corner : {0.0, 256.0}) {
      double px, py, tx, ty;
      Apply(Compose(shared, placed[z]), corner, corner, &px, &py);
      Apply(truth[z], corner, corner, &tx, &ty);
      largest = std::max(largest, std::hypot(px - tx, py - ty));
    }
  return largest;
}

TEST(PlaceByPairs, RecoversTurnsAndShiftsThatThePreAlignmentGotWrong) {
  const std::vector<StackAffine> truth = {Rigid(0, 0, 0), Rigid(12, 40, -30), Rigid(-20, -60, 25),
                                          Rigid(3, 10, 70), Rigid(28, -35, -5)};
  // Tens of pixels and degrees off, as a pre-alignment misled by a chance peak would be.
  const std::vector<StackAffine> coarse = {Rigid(0, 0, 0), Rigid(2, 0, 0), Rigid(-5, -20, 60),
                                           Rigid(20, 50, 40), Rigid(0, 0, 0)};
  std::vector<PairRigid> fits;
  for (int a = 0; a + 1 < 5; ++a)
    for (int b = a + 1; b <= std::min(4, a + 2); ++b) {
      PairRigid fit;
      ASSERT_TRUE(FitPairRigid(Matches(truth, a, b), kSpacing, &fit));
      fits.push_back(fit);
    }
  // One pair registered wrongly: 40 pixels and 10 degrees off. The others outvote it.
  fits[2].aToB = Compose(Rigid(10, 40, 0), fits[2].aToB);
  const std::vector<StackAffine> placed = PlaceByPairs(
      coarse, std::vector<bool>(5, true), std::vector<int>(5, 256), std::vector<int>(5, 256), fits);
  EXPECT_LT(LargestError(placed, truth), 0.5);
  EXPECT_GT(LargestError(coarse, truth), 50.0);
}

TEST(FitPairRigid, IgnoresAFewGarbledCorrespondences) {
  const std::vector<StackAffine> truth = {Rigid(0, 0, 0), Rigid(7, 25, -12)};
  std::vector<pairreg::StackCorrespondence> matches = Matches(truth, 0, 1);
  for (std::size_t k = 0; k < matches.size(); k += 9) matches[k].qx += 80;  // a garbled column
  PairRigid fit;
  ASSERT_TRUE(FitPairRigid(matches, kSpacing, &fit));
  const std::vector<StackAffine> placed = {Rigid(0, 0, 0), Inverse(fit.aToB)};
  EXPECT_LT(LargestError(placed, truth), 0.5);
  EXPECT_FALSE(FitPairRigid({matches.front(), matches.back()}, kSpacing, &fit));
}

TEST(StackLinks, FindsPiecesAndTheOnlyLinksAcrossThem) {
  // 0 1 2 3 4 5, 3 missing; pairs d = 1 and 2, with the gap bridged by 2-4 and 2-5.
  const std::vector<bool> present = {true, true, true, false, true, true};
  const std::vector<NeighbourPair> pairs = {{0, 1}, {0, 2}, {1, 2}, {2, 4}, {2, 5}, {4, 5}};
  struct Case {
    std::vector<bool> linking;
    int pieces;
    std::vector<bool> only;  // OnlyLink per pair
  };
  const std::vector<Case> cases = {
      {{true, true, true, true, true, true}, 1, {false, false, false, false, false, false}},
      {{true, false, true, true, false, true}, 1, {true, false, true, true, false, true}},
      {{true, true, true, false, false, true}, 2, {false, false, false, false, false, true}},
      {{false, false, false, false, false, false}, 5, {false, false, false, false, false, false}},
  };
  for (const Case &c : cases) {
    const StackLinks links(present, pairs, c.linking);
    EXPECT_EQ(links.Pieces(), c.pieces);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      EXPECT_EQ(links.OnlyLink(static_cast<int>(p)), c.only[p]) << "pair " << p;
      EXPECT_EQ(links.WouldJoin(static_cast<int>(p)),
                !c.linking[p] && links.PieceOf(pairs[p].a) != links.PieceOf(pairs[p].b));
    }
    EXPECT_EQ(links.PieceOf(3), -1);
  }
}

}  // namespace
