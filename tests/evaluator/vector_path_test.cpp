// vector_path_test.cpp -- the AVX2 tile sums equal the portable ones bit for bit, on levels and maps that reach every branch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kernel_model.h"
#include "similarity_math.h"
#include "test_level.h"
#include "level_tiles.h"
#include "tile_sums.h"

namespace pairreg {
namespace {

std::vector<float> AllTiles(const TestLevel &t, TileSumsFunction tileSums) {
  LevelTiles tiles;
  tiles.Bind(t.level, 1);
  tiles.SetMap(t.map.data());
  std::vector<float> sums(t.SumCount());
  tiles.ComputeAll(tileSums, sums.data());
  return sums;
}

// Maps that cross every bound: valid, at and beyond both limits, negative,
// NaN and infinite components, huge values, and nodes that reach beyond the
// reference on every side.
MeshNode WildNode(std::mt19937 &random) {
  std::uniform_real_distribution<float> spread(-1.5f, 6.0f);
  std::uniform_int_distribution<int> kind(0, 19);
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  switch (kind(random)) {
    case 0: return MeshNode{kNaN, spread(random)};
    case 1: return MeshNode{spread(random), kNaN};
    case 2: return MeshNode{kInf, spread(random)};
    case 3: return MeshNode{spread(random), -kInf};
    case 4: return MeshNode{1e30f, -1e30f};
    case 5: return MeshNode{0.0f, 0.0f};
    case 6: return MeshNode{-0.0f, 4.0f};
    default: return MeshNode{spread(random), spread(random)};
  }
}

struct Case {
  const char *name;
  int cellsX, cellsY;
  float spacing;
  int nodesX, nodesY;  // 0: cells + 1
  bool wild;
};

TEST(TileSumsAvx2, EqualsPortablePathBitForBit) {
  if (!HasAvx2Fma()) GTEST_SKIP() << "this CPU has no AVX2 and FMA";
  const Case kCases[] = {
      {"smooth warp, spacing 64", 4, 3, 64.0f, 0, 0, false},
      {"wild map, spacing 64", 4, 4, 64.0f, 0, 0, true},
      {"wild map, spacing 32: three map rows per tile", 6, 5, 32.0f, 0, 0, true},
      {"wild map, spacing 8: five map rows per tile", 24, 16, 8.0f, 0, 0, true},
      {"wild map, spacing 128", 3, 3, 128.0f, 0, 0, true},
      {"map smaller than the level: clamped nodes", 4, 4, 64.0f, 2, 3, true},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    TestLevel t(c.cellsX, c.cellsY, c.spacing);
    if (c.nodesX > 0) {
      t.level.nodesX = c.nodesX;
      t.level.nodesY = c.nodesY;
      t.map.resize(static_cast<size_t>(c.nodesX) * c.nodesY);
    }
    std::mt19937 random(11);
    if (c.wild) {
      t.SetMap([&](int, int) { return WildNode(random); });
    } else {
      t.SetMap(SmoothWarp);
    }
    const std::vector<float> portable = AllTiles(t, TileSumsPortable);
    EXPECT_TRUE(SameBits(portable, AllTiles(t, TileSumsAvx2)));
    EXPECT_TRUE(SameBits(model::AllTiles(t.level, t.map.data()), portable));
    // The case must reach both valid and invalid pixels.
    float valid = 0.0f;
    for (size_t i = 0; i < portable.size(); i += 6) valid += portable[i];
    if (c.wild) {
      EXPECT_GT(valid, 0.0f);
      EXPECT_LT(valid, static_cast<float>(t.level.width * t.level.height));
    }
  }
}

TEST(TileSums, FastestIsAvx2ExactlyWhenTheCpuHasIt) {
  EXPECT_EQ(HasAvx2Fma() ? &TileSumsAvx2 : &TileSumsPortable, FastestTileSums());
}

}  // namespace
}  // namespace pairreg
