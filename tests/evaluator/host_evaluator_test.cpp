// host_evaluator_test.cpp -- HostEvaluator against the model of the kernel: sums, validity, clamping, repeatability, thread counts.
#include "host_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel_model.h"
#include "test_level.h"

namespace pairreg {
namespace {

std::vector<float> Evaluate(const TestLevel &t, int threads = 2) {
  HostEvaluator evaluator(threads);
  SimilarityEvaluator &e = evaluator;
  std::vector<float> sums(t.SumCount(), -1.0f);
  e.BeginCall();
  e.BeginLevel(t.level);
  e.Start(t.map.data(), 0);
  e.Wait(sums.data());
  e.EndLevel();
  e.EndCall();
  return sums;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(HostEvaluator, AllInvalidTilesGiveSixZeros) {
  TestLevel t(2, 2);
  t.SetMap([](int, int) { return MeshNode{-0.5f, 1.0f}; });
  const std::vector<float> sums = Evaluate(t);
  for (size_t i = 0; i < sums.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Bits(0.0f), Bits(sums[i]));  // +0, not -0 or NaN
  }
}

// A constant map gives every pixel exactly that value (the filter returns
// equal texels unchanged), so validity decides all 1024 pixels of a tile.
TEST(HostEvaluator, ValidityOfMapValues) {
  struct Case {
    const char *name;
    float x, y;
    bool valid;
  };
  const float below = std::nextafter(2.0f, 0.0f);
  const Case kCases[] = {
      {"NaN x", kNaN, 0.5f, false},
      {"NaN y", 0.5f, kNaN, false},
      {"NaN both", kNaN, kNaN, false},
      {"x exactly at limit", 2.0f, 0.5f, false},
      {"y exactly at limit", 0.5f, 2.0f, false},
      {"x just below limit", below, 0.5f, true},
      {"y just below limit", 0.5f, below, true},
      {"x exactly 0", 0.0f, 0.5f, true},
      {"y exactly 0", 0.5f, 0.0f, true},
      {"both exactly 0", 0.0f, 0.0f, true},
      {"x negative zero", -0.0f, 0.5f, true},
      {"x slightly negative", -1e-7f, 0.5f, false},
      {"y negative", 0.5f, -3.0f, false},
      {"x infinite", kInf, 0.5f, false},
      {"y minus infinity", 0.5f, -kInf, false},
      {"x huge", 1e30f, 0.5f, false},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    TestLevel t(2, 2);
    t.SetMap([&](int, int) { return MeshNode{c.x, c.y}; });
    const std::vector<float> sums = Evaluate(t);
    EXPECT_TRUE(SameBits(model::AllTiles(t.level, t.map.data()), sums));
    for (size_t tile = 0; tile < sums.size() / 6; ++tile) {
      EXPECT_EQ(c.valid ? 1024.0f : 0.0f, sums[6 * tile + kSumN]);
      if (!c.valid) {
        EXPECT_EQ(0.0f, sums[6 * tile + kSumB]);
      }
      EXPECT_FALSE(std::isnan(sums[6 * tile + kSumBB]));
    }
  }
}

TEST(HostEvaluator, MatchesModelOfThreadsAndStrides) {
  struct Case {
    const char *name;
    int cellsX, cellsY;
    MeshNode (*node)(int, int);
  };
  const Case kCases[] = {
      {"identity, one cell", 1, 1, [](int i, int j) { return MeshNode{float(i), float(j)}; }},
      {"smooth warp, 3 x 2 cells", 3, 2, SmoothWarp},
      {"shifted half a cell out", 2, 2,
       [](int i, int j) { return MeshNode{i + 0.5f, j - 0.4f}; }},
      {"shrunk into the middle", 2, 3,
       [](int i, int j) { return MeshNode{0.5f + 0.3f * i, 0.4f + 0.35f * j}; }},
      {"rotated", 4, 4,
       [](int i, int j) {
         return MeshNode{2.0f + 0.9f * (i - 2) - 0.3f * (j - 2),
                         2.0f + 0.3f * (i - 2) + 0.9f * (j - 2)};
       }},
      {"with NaN and infinite nodes", 3, 3,
       [](int i, int j) {
         return MeshNode{i == 1 && j == 1 ? kNaN : float(i),
                         i == 2 && j == 0 ? kInf : float(j)};
       }},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    TestLevel t(c.cellsX, c.cellsY);
    t.SetMap(c.node);
    EXPECT_TRUE(SameBits(model::AllTiles(t.level, t.map.data()), Evaluate(t)));
  }
}

// One cell of 64 x 64 pixels: pixel column 0 reads the map 2/256 of the way
// from node 0 to node 1, column 1 already 6/256 of the way. With node x
// values -1 and 127 that is x = 0 (valid) and x = 2 (beyond limit 1).
TEST(HostEvaluator, ColumnZeroSamplesTheMapTwo256thsIn) {
  TestLevel t(1, 1);
  t.SetMap([](int i, int) { return MeshNode{i == 0 ? -1.0f : 127.0f, 0.5f}; });
  const std::vector<float> sums = Evaluate(t);
  EXPECT_EQ(32.0f, sums[6 * 0 + kSumN]);  // tile (0, 0): column 0, 32 rows
  EXPECT_EQ(0.0f, sums[6 * 1 + kSumN]);
  EXPECT_EQ(32.0f, sums[6 * 2 + kSumN]);  // tile (0, 1)
  EXPECT_EQ(0.0f, sums[6 * 3 + kSumN]);
  EXPECT_TRUE(SameBits(model::AllTiles(t.level, t.map.data()), sums));
}

// A map of one cell (2 x 2 nodes) over a 128 x 128 level: pixels from
// column and row 64 on lie beyond the last node and take node (1, 1)'s
// value. Only that node is valid, so those tiles count every pixel.
TEST(HostEvaluator, MapIsHeldAtTheLastNode) {
  TestLevel t(2, 2);
  t.level.nodesX = t.level.nodesY = 2;
  t.map.assign(4, MeshNode{-5.0f, -5.0f});
  t.map[3] = MeshNode{0.5f, 1.25f};
  const std::vector<float> sums = Evaluate(t);
  for (int by = 2; by < 4; ++by) {
    for (int bx = 2; bx < 4; ++bx) {
      SCOPED_TRACE(testing::Message() << "tile " << bx << ", " << by);
      EXPECT_EQ(1024.0f, sums[6 * (by * 4 + bx) + kSumN]);
    }
  }
  EXPECT_EQ(0.0f, sums[kSumN]);
  EXPECT_TRUE(SameBits(model::AllTiles(t.level, t.map.data()), sums));
}

// Reference fetches at the corners of the valid range take the missing
// neighbours from the edge pixels: every pixel reads exactly the corner
// pixel and still counts.
TEST(HostEvaluator, ReferenceIsClampedAtItsEdges) {
  struct Case {
    const char *name;
    float x, y;
    int cornerX, cornerY;  // pixel of the reference read
  };
  const float justBelow2 = std::nextafter(2.0f, 0.0f);
  const Case kCases[] = {
      {"top left", 0.0f, 0.0f, 0, 0},
      {"top right", justBelow2, 0.0f, 127, 0},
      {"bottom left", 0.0f, justBelow2, 0, 127},
      {"bottom right", justBelow2, justBelow2, 127, 127},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    TestLevel t(2, 2);
    for (float &r : t.reference) r = 100.0f;
    t.reference[static_cast<size_t>(c.cornerY) * 128 + c.cornerX] = 7.0f;
    t.SetMap([&](int, int) { return MeshNode{c.x, c.y}; });
    const std::vector<float> sums = Evaluate(t);
    for (size_t tile = 0; tile < 16; ++tile) {
      EXPECT_EQ(1024.0f, sums[6 * tile + kSumN]);
      EXPECT_EQ(7.0f * 1024.0f, sums[6 * tile + kSumB]);
      EXPECT_EQ(49.0f * 1024.0f, sums[6 * tile + kSumBB]);
    }
  }
}

TEST(HostEvaluator, TwoEvaluationsGiveIdenticalSums) {
  TestLevel t(4, 3);
  t.SetMap(SmoothWarp);
  HostEvaluator evaluator(3);
  SimilarityEvaluator &e = evaluator;
  std::vector<float> first(t.SumCount()), second(t.SumCount()),
      other(t.SumCount());
  e.BeginLevel(t.level);
  e.Start(t.map.data(), 0);
  e.Wait(first.data());
  // The map may change once Start has returned: the evaluation keeps its copy.
  std::vector<MeshNode> changing = t.map;
  e.Start(changing.data(), 1);
  for (MeshNode &n : changing) n = MeshNode{kNaN, kNaN};
  e.Wait(second.data());
  e.Start(changing.data(), 2);
  e.Wait(other.data());
  e.EndLevel();
  EXPECT_TRUE(SameBits(first, second));
  EXPECT_EQ(0.0f, other[kSumN]);
}

// A one-cell level's four tiles are shared as well as a larger level's.
TEST(HostEvaluator, SumsDoNotDependOnThreadCount) {
  const struct {
    int cellsX, cellsY;
  } kLevels[] = {{5, 4}, {1, 1}, {2, 1}};
  for (const auto &size : kLevels) {
    TestLevel t(size.cellsX, size.cellsY);
    t.SetMap(SmoothWarp);
    const std::vector<float> expected = model::AllTiles(t.level, t.map.data());
    for (int threads : {1, 2, 3, 0}) {
      SCOPED_TRACE(testing::Message() << size.cellsX << " x " << size.cellsY << " cells, "
                                      << threads << " threads");
      EXPECT_TRUE(SameBits(expected, Evaluate(t, threads)));
    }
  }
}

// Levels change sizes within one evaluator; buffers follow.
TEST(HostEvaluator, SeveralLevelsInOneCall) {
  HostEvaluator evaluator(2);
  SimilarityEvaluator &e = evaluator;
  e.BeginCall();
  for (int cells : {1, 2, 4, 3}) {
    SCOPED_TRACE(cells);
    TestLevel t(cells, cells);
    t.SetMap(SmoothWarp);
    std::vector<float> sums(t.SumCount());
    e.BeginLevel(t.level);
    for (int sweep = 0; sweep < 3; ++sweep) {
      e.Start(t.map.data(), sweep);
      e.Wait(sums.data());
    }
    e.EndLevel();
    EXPECT_TRUE(SameBits(model::AllTiles(t.level, t.map.data()), sums));
  }
  e.EndCall();
}

TEST(HostEvaluatorDeathTest, RefusesLevelsItCannotCover) {
  struct Case {
    const char *name;
    void (*spoil)(EvalLevel *);
  };
  const Case kCases[] = {
      {"width not tilesX * 32", [](EvalLevel *l) { l->width -= 16; }},
      {"height not tilesY * 32", [](EvalLevel *l) { l->tilesY += 1; }},
      {"no tiles", [](EvalLevel *l) { l->tilesX = 0; }},
      {"empty reference", [](EvalLevel *l) { l->refHeight = 0; }},
      {"reference past int indices", [](EvalLevel *l) { l->refWidth = l->refHeight = 65536; }},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    TestLevel t(1, 1);
    c.spoil(&t.level);
    EXPECT_DEATH(
        {
          HostEvaluator evaluator(1);
          static_cast<SimilarityEvaluator &>(evaluator).BeginLevel(t.level);
        },
        "HostEvaluator: a level of .* cannot be evaluated");
  }
}

}  // namespace
}  // namespace pairreg
