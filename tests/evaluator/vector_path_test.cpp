// vector_path_test.cpp -- the AVX2 tile sums equal the portable ones bit for bit, on levels, maps and weights that reach every branch.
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

// Weights of every kind: fractions, zero bands narrower and wider than a
// tile, whole tiles of zeros (skipped as padding) and lone zero texels.
float MovingWeight(int x, int y) {
  if (x >= 96 && y < 64) return 0.0f;  // padding: whole tiles
  if (y % 37 == 5) return 0.0f;
  return static_cast<float>((x * 7 + y * 3) % 256) / 255.0f;
}
float ReferenceWeight(int x, int y) {
  if (x >= 40 && x < 44) return 0.0f;
  if ((x * 11 + y * 5) % 97 == 0) return 0.0f;
  return x % 3 == 0 ? 1.0f : 0.5f + static_cast<float>(y % 64) / 128.0f;
}
float Unit(int, int) { return 1.0f; }
// A canvas: the moving image usable left of column 150, the reference
// everywhere but a small fold; most tiles then weigh 1 throughout.
float CanvasWeight(int x, int) { return x < 150 ? 1.0f : 0.0f; }
float FoldWeight(int x, int y) { return x >= 90 && x < 93 && y >= 70 && y < 140 ? 0.0f : 1.0f; }

TEST(TileSums, WeightedPathsEqualTheModelBitForBit) {
  const struct {
    const char *name;
    TestLevel::Weight image, reference;
  } kCases[] = {
      {"moving weights only", MovingWeight, nullptr},
      {"reference weights only", nullptr, ReferenceWeight},
      {"both", MovingWeight, ReferenceWeight},
      {"weights of 0 and 1: padding and a fold", CanvasWeight, FoldWeight},
  };
  for (const auto &c : kCases) {
    for (const bool wild : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (wild ? ", wild map" : ", smooth warp"));
      TestLevel t(4, 3, 64.0f);
      std::mt19937 random(13);
      if (wild) {
        t.SetMap([&](int, int) { return WildNode(random); });
      } else {
        t.SetMap(SmoothWarp);
      }
      const std::vector<float> unweighted = AllTiles(t, TileSumsPortable);
      t.SetWeights(c.image, c.reference);
      const std::vector<float> portable = AllTiles(t, TileSumsPortable);
      EXPECT_TRUE(SameBits(model::AllTiles(t.level, t.map.data()), portable));
      if (HasAvx2Fma()) EXPECT_TRUE(SameBits(portable, AllTiles(t, TileSumsAvx2)));
      EXPECT_FALSE(SameBits(unweighted, portable));
    }
  }
}

TEST(TileSums, UnitWeightsGiveTheBitsOfNoWeights) {
  for (const TileSumsFunction tileSums : {&TileSumsPortable, FastestTileSums()}) {
    TestLevel t(4, 3, 64.0f);
    t.SetMap(SmoothWarp);
    const std::vector<float> unweighted = AllTiles(t, tileSums);
    t.SetWeights(Unit, Unit);
    EXPECT_TRUE(SameBits(unweighted, AllTiles(t, tileSums)));
  }
}

TEST(TileSums, FastestIsAvx2ExactlyWhenTheCpuHasIt) {
  EXPECT_EQ(HasAvx2Fma() ? &TileSumsAvx2 : &TileSumsPortable, FastestTileSums());
}

}  // namespace
}  // namespace pairreg
