// mesh_alignment_test.cpp -- the level loop end to end with a fake evaluator: callbacks, checks, pipeline, determinism.
#include "mesh_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fake_evaluator.h"
#include "search_fixtures.h"

namespace {

using pairreg::MeshNode;
using pairreg_test::FakeEvaluator;
using pairreg_test::IdentityMap;
using pairreg_test::PatternImage;
using pairreg_test::RandomState;
using pairreg_test::RecordMap;
using pairreg_test::ReportedMap;

// Registers a side x side pattern pair from an identity map of level 6 with
// (side >> 6) + 1 nodes a side, reporting into `reports`.
float Align(int side, FakeEvaluator &evaluator, std::vector<ReportedMap> *reports) {
  // The same pixels serve as image and reference, and both masks are null, so the size check
  // passes and no pixel is masked out.
  const std::vector<unsigned char> image = PatternImage(side);
  // One cell covers 64 pixels at level 6 and a row has a node at both ends: side 64 gives 2 nodes,
  // 256 gives 5, 1024 gives 17.
  const int nodes = (side >> 6) + 1;
  const std::vector<MapElement> map = IdentityMap(nodes);
  return pairreg::RunMeshAlignment(side, side, image.data(), nullptr, side, side,
                                   image.data(), nullptr, 6, nodes, nodes, 0, 0,
                                   map.data(), RecordMap, reports, evaluator);
}

// Width and height count nodes, not pixels or cells, so the smallest mesh, a single cell, is
// {level, 2, 2}.
struct LevelShape {
  int level, width, height;
};

// Checks the callback's reports against `expected`, coarsest level first. A failed ASSERT returns
// from this helper only; the calling test carries on, so callers that index per-level data assert
// its size themselves.
void ExpectReports(const std::vector<LevelShape> &expected,
                   const std::vector<ReportedMap> &reports, void *userData) {
  ASSERT_EQ(expected.size(), reports.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const ReportedMap &r = reports[i];
    // The pointer given to RunMeshAlignment must come back unchanged with each report. The helpers
    // above and below pass the report vector itself, which is why tests expect `&reports` here.
    EXPECT_EQ(userData, r.userData);
    EXPECT_EQ(expected[i].level, r.level);
    EXPECT_EQ(expected[i].width, r.width);
    EXPECT_EQ(expected[i].height, r.height);
    EXPECT_EQ(0, r.offsetX);
    EXPECT_EQ(0, r.offsetY);
    // ASSERT rather than EXPECT: the first wrong node ends the check instead of printing a failure
    // for every node of a large mesh.
    for (const MapElement &node : r.nodes) ASSERT_EQ(1.0f, node.c);
  }
}

// 64 >> 6 is one cell, so the level of the initial map is already the top and the search has
// nothing coarser to begin with. The sweep count is 4 << 6 = 256.
TEST(MeshAlignment, SmallestPairHasOneLevelOfOneCell) {
  FakeEvaluator evaluator;
  std::vector<ReportedMap> reports;
  Align(64, evaluator, &reports);
  ExpectReports({{6, 2, 2}}, reports, &reports);
  EXPECT_EQ(1, evaluator.beginCalls);
  EXPECT_EQ(1, evaluator.endCalls);
  EXPECT_EQ(0, evaluator.openLevels);
  ASSERT_EQ(1u, evaluator.sweepsOfLevel.size());
  EXPECT_EQ(256, evaluator.sweepsOfLevel[0]);
}

// The top is the level at which the side holds one cell, 1024 >> 10 = 1. Each step down doubles
// the cells, and the node counts follow as cells + 1: 2, 3, 5, 9, 17.
TEST(MeshAlignment, PairOf1024ReportsFiveLevelsFromTheTop) {
  FakeEvaluator evaluator(0.1f, -0.05f);
  std::vector<ReportedMap> reports;
  Align(1024, evaluator, &reports);
  ExpectReports({{10, 2, 2}, {9, 3, 3}, {8, 5, 5}, {7, 9, 9}, {6, 17, 17}}, reports, &reports);
  // 4 << mapLevel: the sweeps halve from level to level while the number of nodes grows.
  const int expectedSweeps[5] = {4096, 2048, 1024, 512, 256};
  // Must be an ASSERT, since the loop below indexes five entries.
  ASSERT_EQ(5u, evaluator.levels.size());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const pairreg::EvalLevel &level = evaluator.levels[i];
    // The image is reduced by mapLevel - 6 halvings, so a cell measures 64 pixels on its own level
    // whatever the level is. At map level 8 the image level is 2, the side 1024 >> 2 = 256, with
    // 256 / 32 = 8 tiles and 4 cells (5 nodes) a row: two tiles to a cell side.
    const int mapLevel = 10 - i;
    const int side = 1024 >> (mapLevel - 6);
    EXPECT_EQ(mapLevel, level.mapLevel);
    EXPECT_EQ(mapLevel - 6, level.imageLevel);
    EXPECT_EQ(side, level.width);
    EXPECT_EQ(side, level.refHeight);
    EXPECT_EQ(side / 32, level.tilesX);
    EXPECT_EQ(side / 32, level.tilesY);
    EXPECT_EQ((1024 >> mapLevel) + 1, level.nodesX);
    EXPECT_EQ(64.0f, level.spacing);
    // The limits are in map units, where one unit is a cell, so they equal the coordinate of the
    // last node, nodesX - 1.
    EXPECT_EQ(static_cast<float>(1024 >> mapLevel), level.limitX);
    EXPECT_EQ(static_cast<float>(1024 >> mapLevel), level.limitY);
    EXPECT_EQ(expectedSweeps[i], evaluator.sweepsOfLevel[i]);
  }
}

TEST(MeshAlignment, EachLevelStartsFromTheHandOffOfTheLast) {
  FakeEvaluator evaluator(0.1f, -0.05f);
  // One recorded sweep is enough: sweep 0 evaluates the map as the level received it, before any
  // move.
  evaluator.recordSweeps = 1;
  std::vector<ReportedMap> reports;
  Align(256, evaluator, &reports);
  ASSERT_EQ(3u, reports.size());
  // Starts at 1 because the top level has no coarser report to compare with.
  for (size_t i = 1; i < reports.size(); ++i) {
    SCOPED_TRACE(i);
    const ReportedMap &coarse = reports[i - 1];
    const std::vector<MeshNode> &first = evaluator.firstMaps[i][0];
    // Even nodes of the finer level are the coarse nodes doubled.
    for (int j = 0; j < coarse.height; ++j)
      for (int k = 0; k < coarse.width; ++k) {
        // Coordinates double because a unit of the finer map covers half as many pixels. A coarse
        // row of w nodes becomes 2w - 1, so node (1, 1) of a 2 x 2 mesh lands at 2 * 3 + 2 = 8,
        // the last node of the 3 x 3 one. Doubling a float is exact, hence EXPECT_EQ.
        EXPECT_EQ(2.0f * coarse.nodes[j * coarse.width + k].x,
                  first[(2 * j) * (2 * coarse.width - 1) + 2 * k].x);
      }
  }
}

// Proposals are evaluated one sweep after they are drawn. A recording of three sweeps shows both
// unchanged maps and the first one with moved nodes.
TEST(MeshAlignment, SweepsZeroAndOneEvaluateTheUnchangedMap) {
  FakeEvaluator evaluator(0.2f, 0.1f);
  evaluator.recordSweeps = 3;
  std::vector<ReportedMap> reports;
  Align(128, evaluator, &reports);
  ASSERT_EQ(2u, evaluator.firstMaps.size());
  for (size_t level = 0; level < 2; ++level) {
    SCOPED_TRACE(level);
    const std::vector<std::vector<MeshNode>> &maps = evaluator.firstMaps[level];
    ASSERT_EQ(3u, maps.size());
    EXPECT_EQ(0, std::memcmp(maps[0].data(), maps[1].data(), maps[0].size() * sizeof(MeshNode)));
    // Sweep 2 carries the proposals of class (1, 0) only.
    const int nodesX = evaluator.levels[level].nodesX;
    // Counts moves instead of demanding one from each node, because a node whose candidates are
    // all rejected keeps its place.
    int moved = 0;
    for (size_t n = 0; n < maps[2].size(); ++n) {
      const int x = static_cast<int>(n) % nodesX, y = static_cast<int>(n) / nodesX;
      const bool same = maps[2][n].x == maps[0][n].x && maps[2][n].y == maps[0][n].y;
      // Odd x and even y: node 1 of the 2 x 2 mesh at level 7, nodes 1 and 7 of the 3 x 3 mesh at
      // level 6. Nodes of one class are never neighbours, so they can move in the same sweep.
      if ((x & 1) == 1 && (y & 1) == 0) {
        moved += !same;
      } else {
        EXPECT_TRUE(same) << "node " << x << "," << y;
      }
    }
    EXPECT_GT(moved, 0);
  }
  // The first level is the top: its trial maps start at the identity.
  EXPECT_EQ(1.0f, evaluator.firstMaps[0][0][3].x);
}

// The state of drand48 serves as a clock: wherever it changes, proposals were drawn. This pins the
// order Start, draw, Wait, which lets an evaluator work while the host is busy drawing.
TEST(MeshAlignment, EvaluationRunsWhileTheHostDrawsProposals) {
  // Start sees the random state before the sweep's proposals, Wait after.
  FakeEvaluator evaluator;
  std::vector<ReportedMap> reports;
  srand48(5);
  Align(64, evaluator, &reports);
  const std::vector<RandomState> &starts = evaluator.randomAtStart;
  const std::vector<RandomState> &waits = evaluator.randomAtWait;
  ASSERT_EQ(256u, starts.size());
  ASSERT_EQ(256u, waits.size());
  for (size_t j = 0; j < starts.size(); ++j) {
    SCOPED_TRACE(j);
    // Each sweep draws at least once between Start and Wait, the first and the last sweep
    // included.
    EXPECT_NE(starts[j], waits[j]);
    if (j + 1 < starts.size()) {
      // Nothing between one sweep's Wait and the next Start may draw. A random number used while
      // accepting or rejecting moves would break this equality.
      EXPECT_EQ(waits[j], starts[j + 1]);
    }
  }
}

TEST(MeshAlignment, SameInputsAndRandomStateGiveTheSameMaps) {
  std::vector<ReportedMap> first, second;
  FakeEvaluator evaluator1(0.15f, 0.05f), evaluator2(0.15f, 0.05f);
  // drand48 keeps one state for the whole process, so each run needs its own seeding; without the
  // second srand48 the next run would continue the first one's sequence.
  srand48(42);
  const float c1 = Align(256, evaluator1, &first);
  srand48(42);
  const float c2 = Align(256, evaluator2, &second);
  // Compared exactly, not within a tolerance: equal inputs must repeat the same arithmetic.
  EXPECT_EQ(c1, c2);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].nodes.size(), second[i].nodes.size());
    EXPECT_EQ(0, std::memcmp(first[i].nodes.data(), second[i].nodes.data(),
                             first[i].nodes.size() * sizeof(MapElement)));
  }
  // A different random state gives a different search.
  std::vector<ReportedMap> third;
  FakeEvaluator evaluator3(0.15f, 0.05f);
  srand48(43);
  Align(256, evaluator3, &third);
  // Both runs register a side of 256, so their finest meshes have the same 5 x 5 nodes and one
  // byte count fits both.
  EXPECT_NE(0, std::memcmp(first.back().nodes.data(), third.back().nodes.data(),
                           first.back().nodes.size() * sizeof(MapElement)));
}

// Measures the squared distance from the best map, summed over the finest mesh. For 128 pixels
// that is 3 x 3 nodes at 0.04 + 0.01 = 0.05 each, so `before` is 0.45 and `after` must fall below
// 0.135.
TEST(MeshAlignment, SearchMovesTheMeshTowardsTheBetterMatch) {
  // The fake's correlation peaks where the map is the identity shifted by
  // (0.2, -0.1) map units; start from the identity.
  FakeEvaluator evaluator(0.2f, -0.1f);
  std::vector<ReportedMap> reports;
  srand48(11);
  const float correlation = Align(128, evaluator, &reports);
  const ReportedMap &finest = reports.back();
  ASSERT_EQ(6, finest.level);
  double before = 0, after = 0;
  for (int j = 0; j < finest.height; ++j) {
    for (int i = 0; i < finest.width; ++i) {
      const MapElement &n = finest.nodes[j * finest.width + i];
      before += 0.2 * 0.2 + 0.1 * 0.1;
      after += std::pow(n.x - (i + 0.2), 2) + std::pow(n.y - (j - 0.1), 2);
    }
  }
  std::printf("squared distance to the best map: identity %.4f, registered %.4f\n", before, after);
  EXPECT_LT(after, 0.3 * before);
  // The fake's correlation for an unmoved mesh, exp(-0.2), about 0.819. The search has to end
  // above it, and cannot exceed the peak of 1.
  const double identityCorrelation = std::exp(-4.0 * (0.2 * 0.2 + 0.1 * 0.1));
  EXPECT_GT(correlation, identityCorrelation);
  EXPECT_LE(correlation, 1.0f);
}

TEST(MeshAlignment, FlatOrInvalidSearchReturnsMinusAMillion) {
  // A fake whose map never covers the reference: every tile is empty.
  class EmptyEvaluator final : public pairreg::SimilarityEvaluator {
   public:
    // Wait is given no size, so the tile count is kept from here; BeginLevel has to come first.
    void BeginLevel(const pairreg::EvalLevel &level) override { tiles_ = level.tilesX * level.tilesY; }
    void EndLevel() override {}
    void Start(const MeshNode *, int) override {}
    // Six floats a tile, as the evaluator interface lays them out: 2 x 2 tiles make 24 zeros for
    // this 64 pixel pair. With no pixels counted, no sweep can yield a correlation.
    void Wait(float *sums) override { std::memset(sums, 0, 6 * tiles_ * sizeof(float)); }

   private:
    int tiles_ = 0;
  } evaluator;
  std::vector<ReportedMap> reports;
  const std::vector<unsigned char> image = PatternImage(64);
  const std::vector<MapElement> map = IdentityMap(2);
  const float result = pairreg::RunMeshAlignment(64, 64, image.data(), nullptr, 64, 64,
                                                 image.data(), nullptr, 6, 2, 2, 0, 0,
                                                 map.data(), RecordMap, &reports, evaluator);
  // The value returned when no sweep found a correlation. The level's map is still reported, as
  // the next check shows.
  EXPECT_EQ(-1000000.0f, result);
  ASSERT_EQ(1u, reports.size());
}

// Runs a pair of any sizes over constant pixels, for tests of sizes and shapes. The evaluator and
// report vector are optional; local ones stand in when the caller doesn't need to inspect them.
void AlignSizes(int imageWidth, int imageHeight, int referenceWidth, int referenceHeight,
                const pairreg::SearchOptions &options = pairreg::SearchOptions(),
                FakeEvaluator *evaluator = nullptr, std::vector<ReportedMap> *reports = nullptr) {
  FakeEvaluator ownEvaluator;
  std::vector<ReportedMap> ownReports;
  const std::vector<unsigned char> image(static_cast<size_t>(imageWidth) * imageHeight, 1);
  const std::vector<unsigned char> reference(static_cast<size_t>(referenceWidth) * referenceHeight, 1);
  // Stays 2 x 2 at any image size. The meshes searched take their size from the images: 1024 x 128
  // still reports 17 x 3 nodes at level 6.
  const std::vector<MapElement> map = IdentityMap(2);
  pairreg::RunMeshAlignment(imageWidth, imageHeight, image.data(), nullptr, referenceWidth,
                            referenceHeight, reference.data(), nullptr, 6, 2, 2, 0, 0,
                            map.data(), RecordMap, reports ? reports : &ownReports,
                            evaluator ? *evaluator : ownEvaluator, options);
}

// A strip's meshes keep its shape: cells along both sides from the level
// its shorter side holds one of, and its levels' own pixels.
TEST(MeshAlignment, ARectangleIsSearchedOnItsOwnShapeFromItsShorterSidesLevel) {
  struct Case {
    const char *name;
    int width, height;
  };
  // Both orientations, so that a width used in place of a height shows up in one of them.
  for (const Case &c : {Case{"wide", 1024, 128}, Case{"tall", 128, 1024}}) {
    SCOPED_TRACE(c.name);
    FakeEvaluator evaluator(0.1f, -0.05f);
    std::vector<ReportedMap> reports;
    pairreg::SearchOptions options;
    // Off by default; without it a pair that isn't square is refused, as the 128 x 64 case of the
    // size check shows.
    options.rectangles = true;
    AlignSizes(c.width, c.height, c.width, c.height, options, &evaluator, &reports);
    // The shorter side of 128 holds one cell at level 7, so the search starts there and not at
    // level 10. The wide pair gets 9 x 2 nodes, then 17 x 3.
    ExpectReports({{7, (c.width >> 7) + 1, (c.height >> 7) + 1},
                   {6, (c.width >> 6) + 1, (c.height >> 6) + 1}},
                  reports, &reports);
    ASSERT_EQ(2u, evaluator.levels.size());
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const pairreg::EvalLevel &level = evaluator.levels[i];
      const int mapLevel = 7 - i, imageLevel = mapLevel - 6;
      EXPECT_EQ(c.width >> imageLevel, level.width);
      EXPECT_EQ(c.height >> imageLevel, level.height);
      EXPECT_EQ(c.width >> imageLevel, level.refWidth);
      EXPECT_EQ(c.height >> imageLevel, level.refHeight);
      EXPECT_EQ((c.width >> imageLevel) / 32, level.tilesX);
      EXPECT_EQ((c.height >> imageLevel) / 32, level.tilesY);
      EXPECT_EQ(static_cast<float>(c.width >> mapLevel), level.limitX);
      EXPECT_EQ(static_cast<float>(c.height >> mapLevel), level.limitY);
      // The sweeps of the square of its longer side, level for level.
      EXPECT_EQ(4 << mapLevel, evaluator.sweepsOfLevel[i]);
    }
  }
}

TEST(MeshAlignmentDeathTest, SizeCheckEndsWithTheMessageAndAnAbort) {
  struct Case {
    const char *name;
    int iw, ih, rw, rh;
    bool rectangles;  // SearchOptions::rectangles
  };
  // Without `rectangles` both sides must be the same power of two, at least 64. With it the sides
  // may differ, but each must still be such a power and the reference must match in width and
  // height, not merely in area.
  const Case kCases[] = {
      {"32 x 32: P stays 6", 32, 32, 32, 32, false},
      {"100 x 100: P becomes 7", 100, 100, 100, 100, false},
      {"128 x 64", 128, 64, 128, 64, false},
      {"reference of another size", 64, 64, 128, 128, false},
      {"reference not square", 64, 64, 64, 32, false},
      {"rectangle 1000 x 128", 1000, 128, 1000, 128, true},
      {"rectangle 1024 x 32", 1024, 32, 1024, 32, true},
      {"rectangle, reference of another shape", 1024, 128, 1024, 256, true},
      {"rectangle, reference turned", 1024, 128, 128, 1024, true},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    pairreg::SearchOptions options;
    options.rectangles = c.rectangles;
    // The call runs in a child process, so the abort doesn't end the test program. The predicate
    // demands SIGABRT itself, not just any failure, and the pattern is matched against the child's
    // stderr.
    EXPECT_EXIT(AlignSizes(c.iw, c.ih, c.rw, c.rh, options), testing::KilledBySignal(SIGABRT),
                "Image size must be a power of 2 and must match other image size\\.\n");
  }
}

// Each call nulls one argument and keeps the others valid, at the smallest accepted size, so the
// message identifies the check that fired. The masks are null throughout: unlike the pixels, they
// are optional.
TEST(MeshAlignmentDeathTest, NullInputsAreRefused) {
  FakeEvaluator evaluator;
  std::vector<ReportedMap> reports;
  const std::vector<unsigned char> image = PatternImage(64);
  const std::vector<MapElement> map = IdentityMap(2);
  EXPECT_DEATH(pairreg::RunMeshAlignment(64, 64, nullptr, nullptr, 64, 64, image.data(),
                                         nullptr, 6, 2, 2, 0, 0, map.data(), RecordMap,
                                         &reports, evaluator),
               "The image pixels are missing");
  EXPECT_DEATH(pairreg::RunMeshAlignment(64, 64, image.data(), nullptr, 64, 64, nullptr,
                                         nullptr, 6, 2, 2, 0, 0, map.data(), RecordMap,
                                         &reports, evaluator),
               "The reference pixels are missing");
  EXPECT_DEATH(pairreg::RunMeshAlignment(64, 64, image.data(), nullptr, 64, 64, image.data(),
                                         nullptr, 6, 2, 2, 0, 0, nullptr, RecordMap,
                                         &reports, evaluator),
               "The initial map is missing");
  EXPECT_DEATH(pairreg::RunMeshAlignment(64, 64, image.data(), nullptr, 64, 64, image.data(),
                                         nullptr, 6, 2, 2, 0, 0, map.data(), nullptr,
                                         &reports, evaluator),
               "The map callback is missing");
}

}  // namespace
