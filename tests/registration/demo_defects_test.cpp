// demo_defects_test.cpp -- demo pairs with a fold or a crack: reproducible, masked over their bands, and a true map that jumps across them.
#include <pairreg/demopair.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int kSize = 512;

struct DefectCase {
  const char *name;
  unsigned defects;
};

const DefectCase kCases[] = {
    {"fold", DEMO_DEFECT_FOLD},
    {"crack", DEMO_DEFECT_CRACK},
    {"fold and crack", DEMO_DEFECT_FOLD | DEMO_DEFECT_CRACK},
};

// A pair that frees itself.
struct Pair : DemoPair {
  Pair(int size, unsigned long seed, double maxDisplacement, unsigned defects,
       DemoPairKind kind = DEMO_PAIR_SECTIONS) {
    char error[4096] = "";
    made = MakeDemoPairWithDefects(size, seed, maxDisplacement, kind, defects, this, error) == 1;
    EXPECT_TRUE(made) << error;
  }
  ~Pair() { FreeDemoPair(this); }
  bool made;
};

bool SameBytes(const void *a, const void *b, std::size_t bytes) {
  return std::memcmp(a, b, bytes) == 0;
}

TEST(DemoDefects, SameSeedSamePairOtherSeedOtherBands) {
  const std::size_t pixels = kSize * kSize;
  for (const DefectCase &c : kCases) {
    SCOPED_TRACE(c.name);
    const Pair a(kSize, 11, 20.0, c.defects), b(kSize, 11, 20.0, c.defects),
        other(kSize, 12, 20.0, c.defects);
    ASSERT_TRUE(a.made && b.made && other.made);
    ASSERT_NE(nullptr, a.mask);
    EXPECT_TRUE(SameBytes(a.image, b.image, pixels));
    EXPECT_TRUE(SameBytes(a.reference, b.reference, pixels));
    EXPECT_TRUE(SameBytes(a.mask, b.mask, pixels));
    EXPECT_TRUE(SameBytes(a.truth, b.truth, sizeof(MapElement) * a.truthWidth * a.truthHeight));
    EXPECT_FALSE(SameBytes(a.mask, other.mask, pixels));
    EXPECT_EQ((c.defects & DEMO_DEFECT_FOLD) != 0, a.fold.present != 0);
    EXPECT_EQ((c.defects & DEMO_DEFECT_CRACK) != 0, a.crack.present != 0);
  }
}

TEST(DemoDefects, NoDefectsNoMaskAndUnknownDefectsRefused) {
  const Pair plain(64, 1, 20.0, DEMO_DEFECTS_NONE);
  EXPECT_EQ(nullptr, plain.mask);
  EXPECT_EQ(0, plain.fold.present);
  EXPECT_EQ(0, plain.crack.present);
  DemoPair refused;
  char error[4096];
  EXPECT_EQ(0, MakeDemoPairWithDefects(64, 1, 20.0, DEMO_PAIR_EASY, 4, &refused, error));
  EXPECT_STREQ("Unknown demo pair defects 0x4\n", error);
  EXPECT_EQ(nullptr, refused.mask);
}

// Each band has the stated size and crosses the image's inner half.
TEST(DemoDefects, BandsHaveTheirWidthAndJump) {
  for (int size : {256, 1000}) {  // the fold's floor of 12 pixels, and 3 % of the side
    SCOPED_TRACE(size);
    const Pair pair(size, 5, 20.0, DEMO_DEFECT_FOLD | DEMO_DEFECT_CRACK, DEMO_PAIR_EASY);
    ASSERT_TRUE(pair.made);
    EXPECT_DOUBLE_EQ(std::max(12.0, 0.03 * size), pair.fold.width);
    EXPECT_DOUBLE_EQ(pair.fold.width, pair.fold.jump);
    EXPECT_GE(pair.crack.width, 6.0);
    EXPECT_LE(pair.crack.width, 15.0);
    EXPECT_DOUBLE_EQ(-pair.crack.width, pair.crack.jump);
    for (const DemoDefect *band : {&pair.fold, &pair.crack}) {
      EXPECT_GE(std::min(band->pointX, band->pointY), 0.25 * size);
      EXPECT_LE(std::max(band->pointX, band->pointY), 0.75 * size);
      EXPECT_NEAR(1.0, std::hypot(band->normalX, band->normalY), 1e-12);
    }
  }
}

// Unusable exactly where a pixel's centre lies over a band or within 2
// pixels of it; the fold shows dark, the crack's resin bright and flat.
TEST(DemoDefects, MaskCoversTheBandsAndNothingFarFromThem) {
  for (const DefectCase &c : kCases) {
    SCOPED_TRACE(c.name);
    const Pair pair(kSize, 21, 20.0, c.defects);
    ASSERT_TRUE(pair.made);
    int missed = 0, overreached = 0, foldPixels = 0, resinPixels = 0;
    double foldSum = 0, resinSum = 0, resinSquares = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        double nearest = 1e9;  // distance beyond the nearest band's edge
        for (const DemoDefect *band : {&pair.fold, &pair.crack}) {
          if (!band->present) continue;
          const double beyond = std::fabs(DemoDefectDistance(band, x + 0.5, y + 0.5)) - 0.5 * band->width;
          nearest = std::min(nearest, beyond);
          if (beyond < -1.0) {
            const double value = pair.image[y * kSize + x];
            if (band == &pair.crack) resinSum += value, resinSquares += value * value, ++resinPixels;
            else if (!pair.crack.present || std::fabs(DemoDefectDistance(&pair.crack, x + 0.5, y + 0.5)) > 0.5 * pair.crack.width)
              foldSum += value, ++foldPixels;
          }
        }
        const unsigned char usable = pair.mask[y * kSize + x];
        ASSERT_TRUE(usable == 0 || usable == 255);
        if (nearest < 1.99 && usable != 0) ++missed;
        if (nearest > 2.01 && usable == 0) ++overreached;
      }
    EXPECT_EQ(0, missed);
    EXPECT_EQ(0, overreached);
    if (pair.fold.present) {
      ASSERT_GT(foldPixels, 1000);
      EXPECT_LT(foldSum / foldPixels, 80.0);  // tissue here averages about 135
    }
    if (pair.crack.present) {
      ASSERT_GT(resinPixels, 500);
      const double mean = resinSum / resinPixels;
      EXPECT_GT(mean, 200.0);
      EXPECT_LT(std::sqrt(resinSquares / resinPixels - mean * mean), 5.0);
    }
  }
}

// The band's normal at (x, y), the gradient of its distance.
void NormalAt(const DemoDefect &band, double x, double y, double *nx, double *ny) {
  *nx = DemoDefectDistance(&band, x + 0.5, y) - DemoDefectDistance(&band, x - 0.5, y);
  *ny = DemoDefectDistance(&band, x, y + 0.5) - DemoDefectDistance(&band, x, y - 0.5);
  const double length = std::hypot(*nx, *ny);
  *nx /= length;
  *ny /= length;
}

// Without the smooth deformation the true map is the defect's displacement
// alone: half the jump along the normal on each side, so the map jumps by
// the stated amount across the band and holds still along either side.
TEST(DemoDefects, TruthJumpsAcrossTheBandAndStaysSmoothAlongEachSide) {
  for (const DefectCase &c : {kCases[0], kCases[1]}) {
    SCOPED_TRACE(c.name);
    const Pair pair(kSize, 31, 0.0, c.defects);
    ASSERT_TRUE(pair.made);
    const DemoDefect &band = pair.fold.present ? pair.fold : pair.crack;
    const int nodes = pair.truthWidth;
    auto shiftOf = [&](int i, int j, double *sx, double *sy) {
      const MapElement &node = pair.truth[j * nodes + i];
      *sx = 64.0 * (node.x - i);
      *sy = 64.0 * (node.y - j);
    };
    auto sideOf = [&](int i, int j) { return DemoDefectDistance(&band, 64.0 * i, 64.0 * j) >= 0 ? 1 : -1; };
    int crossings = 0;
    for (int j = 0; j < nodes; ++j)
      for (int i = 0; i < nodes; ++i) {
        double sx, sy, nx, ny;
        shiftOf(i, j, &sx, &sy);
        NormalAt(band, 64.0 * i, 64.0 * j, &nx, &ny);
        const double half = 0.5 * band.jump * sideOf(i, j);
        EXPECT_NEAR(std::fabs(half), std::hypot(sx, sy), 1e-3) << i << ", " << j;
        EXPECT_GT((sx * nx + sy * ny) / half, 0.95) << i << ", " << j;
        for (const auto &next : {std::make_pair(i + 1, j), std::make_pair(i, j + 1)}) {
          if (next.first == nodes || next.second == nodes) continue;
          double tx, ty;
          shiftOf(next.first, next.second, &tx, &ty);
          const double change = std::hypot(tx - sx, ty - sy);
          if (sideOf(i, j) == sideOf(next.first, next.second)) {
            EXPECT_LT(change, 0.15 * std::fabs(band.jump));
          } else {
            EXPECT_GT(change, 0.9 * std::fabs(band.jump));
            ++crossings;
          }
        }
      }
    EXPECT_GT(crossings, 0);
  }
}

}  // namespace
