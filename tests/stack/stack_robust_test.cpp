// Tests of what holds a stack of real sections together: the pre-alignment of real tissue turned and
// shifted far, the rigid placements from the pairs, which pairs are the only links across a place in
// z, and the pairs judged by the stack's own correlations.
#include <gtest/gtest.h>
#include <pairreg/demostack.h>

#include <pairreg/picfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "global_solve.h"
#include "map_file.h"
#include "pair_evidence.h"
#include "pair_placements.h"
#include "prealign.h"
#include "stack_links.h"
#include "temp_dir.h"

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

// Section z's rigid truth: its pixels to the specimen's.
StackAffine RigidTruth(const std::string &truthPath) {
  FinestMap truth;
  StackAffine rigid;
  EXPECT_EQ(ReadMapFile(truthPath, &truth), "");
  EXPECT_TRUE(FitRigid(truth.nodes.data(), truth.level, truth.width, truth.height, truth.offsetX,
                       truth.offsetY, &rigid));
  return rigid;
}

// Crops of five published real TEM sections as the specimen of a demo
// stack, pre-aligned: each section's specimen, through its truth's rigid
// part, into the frame.
std::vector<StackAffine> PrealignRealTissue(double offset, double degrees, double deform) {
  constexpr int kSize = 256;
  pairreg_test::TempDir dir;
  DemoStackOptions options;
  DemoStackDefaults(5, kSize, 3, &options);
  options.specimenFolder = PAIRREG_TEST_DATA "/isbi2012-crops";
  options.maxOffset = offset;
  options.maxRotation = degrees;
  options.maxDisplacement = deform;
  char error[4096];
  std::vector<StackAffine> specimenToFrame;
  if (!WriteDemoStack(&options, dir.path().c_str(), error)) {
    ADD_FAILURE() << error;
    return specimenToFrame;
  }
  std::vector<StackSectionFile> sections;
  EXPECT_EQ(LoadStackSections(dir.File("sections.lst"), &sections), "");
  StageProgress quiet(ProgressOutput::kNone);
  StageItems inOrder;
  CoarsePlacements placements;
  EXPECT_EQ(Prealign(sections, PlanNeighbourPairs(sections, 2), PrealignSettings(), &inOrder,
                     &quiet, &placements),
            "");
  for (std::size_t z = 0; z < sections.size(); ++z) {
    if (z > 0) {
      EXPECT_GE(placements.significance[z], kLeastCoarseSignificance) << "z " << z;
    }
    const StackAffine truth = RigidTruth(dir.File("truth/" + sections[z].stem + ".map"));
    specimenToFrame.push_back(Compose(placements.placement[z], Inverse(truth)));
  }
  return specimenToFrame;
}

// Distorted by shifts of up to a sixteenth of the side and turns of up to
// 5 degrees each (neighbours up to 32 px and 10 degrees apart, with mean
// gray where a section shows no tissue), real sections are placed as they
// are undistorted, up to one transform that all share: never a wrong turn
// or a chance peak, which miss by tens of pixels. Thin real sections on
// crops this small leave several pixels open, which the pair search takes
// up (RealStack.UndoesADistortionOfRealSections shows the whole run
// undoing the distortion).
TEST(Prealign, PlacesTurnedAndShiftedRealSectionsAsItPlacesThemUndistorted) {
  const std::vector<StackAffine> plain = PrealignRealTissue(0, 0, 0);
  const std::vector<StackAffine> distorted = PrealignRealTissue(16, 5, 2);
  ASSERT_EQ(plain.size(), 5u);
  ASSERT_EQ(distorted.size(), 5u);
  const StackAffine shared = Compose(plain[0], Inverse(distorted[0]));
  double largest = 0;
  for (std::size_t z = 1; z < plain.size(); ++z)
    for (const auto &[x, y] : {std::pair(64.0, 64.0), std::pair(192.0, 64.0), std::pair(128.0, 192.0)}) {
      double px, py, dx, dy;
      Apply(plain[z], x, y, &px, &py);
      Apply(Compose(shared, distorted[z]), x, y, &dx, &dy);
      largest = std::max(largest, std::hypot(px - dx, py - dy));
    }
  EXPECT_LT(largest, 16.0);
}

// A pair below the correlation cut is used after all where it alone links
// two parts of the stack, unless it correlates like noise; the cut follows
// the stack's own median where that is low.
TEST(JudgePairs, UsesAWeakPairOnlyWhereItIsTheOnlyLink) {
  const std::vector<bool> present = {true, true, true, true};
  const std::vector<NeighbourPair> pairs = {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}};
  const auto outcomes = [](std::vector<double> correlations) {
    std::vector<PairOutcome> out(correlations.size());
    for (std::size_t p = 0; p < out.size(); ++p) {
      out[p].status = PairStatus::kRegistered;
      out[p].correlation = correlations[p];
    }
    return out;
  };
  struct Case {
    const char *what;
    std::vector<double> correlations;
    std::vector<bool> usable, bridge;
  };
  const std::vector<Case> cases = {
      {"synthetic: clear neighbours, weak second neighbours left out",
       {0.6, 0.2, 0.6, 0.2, 0.6}, {true, false, true, false, true}, {false, false, false, false, false}},
      {"the only links to section 3 are weak: the better one joins it",
       {0.6, 0.6, 0.6, 0.15, 0.12}, {true, true, true, true, false}, {false, false, false, true, false}},
      {"section 3 matches nothing but noise: it stays apart",
       {0.6, 0.6, 0.6, 0.05, 0.03}, {true, true, true, false, false}, {false, false, false, false, false}},
      {"real tissue: the cut falls to half the stack's median correlation",
       {0.4, 0.22, 0.4, 0.19, 0.08}, {true, true, true, true, false}, {false, false, false, false, false}},
  };
  for (const Case &c : cases) {
    const std::vector<PairUse> uses = JudgePairs(outcomes(c.correlations), pairs, present);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      EXPECT_EQ(uses[p].usable, c.usable[p]) << c.what << ", pair " << p;
      EXPECT_EQ(uses[p].bridge, c.bridge[p]) << c.what << ", pair " << p;
      EXPECT_EQ(uses[p].whyNot.empty(), uses[p].usable) << c.what << ", pair " << p;
    }
  }
}

// Three sections of 256 pixels in place, their pairs' maps the identity
// but for a corner of the map of 0 and 1, which puts it `shift` pixels
// off: those correspondences are beyond the rejection scale, and the rows
// of both sections say so; section 2's, all of whose pairs agree, not.
TEST(SolveStackMeshes, NamesTheResidualsBeyondTheRejectionScale) {
  constexpr double kShift = 28;
  pairreg_test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "maps");
  std::vector<StackSectionFile> sections(3);
  for (int z = 0; z < 3; ++z) {
    sections[z].stem = "s" + std::to_string(z);
    sections[z].entry.image = sections[z].stem + ".pgm";
    sections[z].width = sections[z].height = 256;
  }
  const std::vector<NeighbourPair> pairs = PlanNeighbourPairs(sections, 2);
  std::vector<BatchPair> batchPairs(pairs.size());
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    std::vector<MapElement> nodes;
    for (int j = 0; j < kNodes; ++j)
      for (int i = 0; i < kNodes; ++i) {
        const bool off = p == 0 && i < 3 && j < 3;
        nodes.push_back({static_cast<float>(i + (off ? kShift / kSpacing : 0)),
                         static_cast<float>(j), 1});
      }
    batchPairs[p].output = dir.File("pair" + std::to_string(p) + ".map");
    char error[4096];
    ASSERT_EQ(WriteMap(batchPairs[p].output.c_str(), nodes.data(), 5, kNodes, kNodes, 0, 0,
                       "a.pgm", "b.pgm", 0, error),
              1)
        << error;
  }
  CoarsePlacements placements;
  placements.placement.assign(3, StackAffine());
  placements.placedFrom = {-1, 0, 1};
  placements.significance = {0, 10, 10};
  StackPlan plan{&sections, &pairs, &batchPairs, &placements, FrameOf(sections, placements), 5,
                 dir.File("maps"), 0};
  std::vector<PairUse> uses(pairs.size());
  for (PairUse &use : uses) use.usable = true, use.correlation = 0.5;
  StageProgress quiet(ProgressOutput::kNone);
  std::vector<SectionReport> rows;
  StackSplit split;
  ASSERT_EQ(SolveStackMeshes(plan, &uses, &quiet, &rows, &split), "");
  ASSERT_EQ(rows.size(), 3u);
  for (int z = 0; z < 3; ++z) {
    EXPECT_EQ(rows[z].status, kSolved) << z;
    EXPECT_EQ(rows[z].largest > 20, z < 2) << z << ": " << rows[z].largest;
    const std::string said = "beyond the rejection scale of 20.0 px: 9 correspondences left out";
    EXPECT_EQ(rows[z].reason.find(said) != std::string::npos, z < 2) << z << ": " << rows[z].reason;
  }
}

}  // namespace
