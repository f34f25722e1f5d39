// demo_pair_test.cpp -- the demo pair generator and the map error measure: sizes, reproducibility, the true map, extrapolation.
#include <pairreg/demopair.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pairreg/picfile.h>

#include "temp_dir.h"

namespace {

using pairreg_test::TempDir;

std::vector<MapElement> Identity(int nodes) {
  std::vector<MapElement> map;
  for (int j = 0; j < nodes; ++j)
    for (int i = 0; i < nodes; ++i) map.push_back({float(i), float(j), 1.0f});
  return map;
}

TEST(DemoPair, RejectsUnsupportedSizesAndDisplacements) {
  struct Case { const char *name; int size; double displacement; };
  const Case cases[] = {
      {"zero", 0, 20.0},           {"below 64", 32, 20.0},        {"not a power of two", 100, 20.0},
      {"above 8192", 16384, 20.0}, {"negative", -64, 20.0},       {"negative displacement", 64, -1.0},
      {"displacement above 64", 64, 65.0}, {"NaN displacement", 64, NAN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DemoPair pair;
    char error[4096] = "";
    EXPECT_EQ(0, MakeDemoPair(c.size, 1, c.displacement, &pair, error));
    EXPECT_EQ(nullptr, pair.image);
    EXPECT_EQ(nullptr, pair.truth);
    EXPECT_NE(0u, std::strlen(error));
    EXPECT_EQ('\n', error[std::strlen(error) - 1]);
  }
}

TEST(DemoPair, SameSeedSamePairOtherSeedOtherPair) {
  char error[4096];
  DemoPair a, b, c;
  ASSERT_EQ(1, MakeDemoPair(128, 7, 20.0, &a, error)) << error;
  ASSERT_EQ(1, MakeDemoPair(128, 7, 20.0, &b, error)) << error;
  ASSERT_EQ(1, MakeDemoPair(128, 8, 20.0, &c, error)) << error;
  EXPECT_EQ(0, std::memcmp(a.image, b.image, 128 * 128));
  EXPECT_EQ(0, std::memcmp(a.reference, b.reference, 128 * 128));
  EXPECT_EQ(0, std::memcmp(a.truth, b.truth, sizeof(MapElement) * 9));
  EXPECT_NE(0, std::memcmp(a.image, c.image, 128 * 128));
  FreeDemoPair(&a);
  FreeDemoPair(&b);
  FreeDemoPair(&c);
  EXPECT_EQ(nullptr, a.image);
}

TEST(DemoPair, LeavesTheProcessRandomSequenceAlone) {
  srand48(42);
  const double expected = drand48();
  srand48(42);
  char error[4096];
  DemoPair pair;
  ASSERT_EQ(1, MakeDemoPair(64, 1, 20.0, &pair, error)) << error;
  EXPECT_EQ(expected, drand48());
  FreeDemoPair(&pair);
}

TEST(DemoPair, TrueMapHasANodeEvery64PixelsAndMovesUpTo20) {
  for (int size : {64, 256, 1024}) {
    SCOPED_TRACE(size);
    char error[4096];
    DemoPair pair;
    ASSERT_EQ(1, MakeDemoPair(size, 3, 20.0, &pair, error)) << error;
    EXPECT_EQ(6, pair.truthLevel);
    EXPECT_EQ(size / 64 + 1, pair.truthWidth);
    EXPECT_EQ(size / 64 + 1, pair.truthHeight);
    double largest = 0.0;
    for (int j = 0; j < pair.truthHeight; ++j)
      for (int i = 0; i < pair.truthWidth; ++i) {
        const MapElement &node = pair.truth[j * pair.truthWidth + i];
        largest = std::max(largest, 64.0 * std::hypot(node.x - i, node.y - j));
        EXPECT_EQ(1.0f, node.c);
      }
    EXPECT_LE(largest, 20.0 + 1e-3);
    EXPECT_GT(largest, 8.0);  // sampled at the nodes only, but a real deformation
    FreeDemoPair(&pair);
  }
}

// The moving image shows the scene through the true map: its pixels agree
// with the reference there far better than with the identity.
TEST(DemoPair, ImageMatchesTheReferenceThroughTheTrueMap) {
  char error[4096];
  DemoPair pair;
  ASSERT_EQ(1, MakeDemoPair(256, 5, 20.0, &pair, error)) << error;
  auto meanSquaredDifference = [&](bool throughTruth) {
    double sum = 0.0;
    int n = 0;
    for (int y = 32; y < 224; y += 2)
      for (int x = 32; x < 224; x += 2) {
        double rx = x + 0.5, ry = y + 0.5;
        if (throughTruth)
          MapPositionAt(pair.truth, 6, pair.truthWidth, pair.truthHeight, 0, 0, x + 0.5, y + 0.5, &rx, &ry);
        const int ix = static_cast<int>(rx), iy = static_cast<int>(ry);
        // The image carries a gain of 0.8 and an offset of 30.
        const double predicted = 0.8 * pair.reference[iy * 256 + ix] + 30.0;
        sum += (pair.image[y * 256 + x] - predicted) * (pair.image[y * 256 + x] - predicted);
        ++n;
      }
    return sum / n;
  };
  const double aligned = meanSquaredDifference(true), unaligned = meanSquaredDifference(false);
  std::printf("mean squared difference: through the true map %.1f, identity %.1f\n", aligned, unaligned);
  EXPECT_LT(aligned, 0.6 * unaligned);
  FreeDemoPair(&pair);
}

TEST(DemoPair, WritesAFolderReadyForTheTools) {
  TempDir dir;
  char error[4096];
  DemoPair pair;
  ASSERT_EQ(1, MakeDemoPair(128, 2, 20.0, &pair, error)) << error;
  ASSERT_EQ(1, WriteDemoPair(&pair, dir.path().c_str(), error)) << error;
  EXPECT_EQ("image.pgm reference.pgm identity\n", dir.Read("pairs.lst"));

  unsigned char *image = nullptr;
  int width = 0, height = 0;
  ASSERT_EQ(1, ReadImage(dir.File("image.pgm").c_str(), &image, &width, &height, -1, -1, -1, -1, error)) << error;
  EXPECT_EQ(128, width);
  EXPECT_EQ(0, std::memcmp(image, pair.image, 128 * 128));
  std::free(image);

  struct MapCase { const char *name; int level, nodes; };
  const MapCase maps[] = {{"truth.map", 6, 3}, {"cmaps/identity.map", 7, 2}};
  for (const MapCase &m : maps) {
    SCOPED_TRACE(m.name);
    MapElement *map = nullptr;
    int level, w, h, ox, oy;
    char img[4096], ref[4096];
    ASSERT_EQ(1, ReadMap(dir.File(m.name).c_str(), &map, &level, &w, &h, &ox, &oy, img, ref, error)) << error;
    EXPECT_EQ(m.level, level);
    EXPECT_EQ(m.nodes, w);
    EXPECT_EQ(m.nodes, h);
    EXPECT_STREQ("image.pgm", img);
    EXPECT_STREQ("reference.pgm", ref);
    std::free(map);
  }
  FreeDemoPair(&pair);

  EXPECT_EQ(0, WriteDemoPair(&pair, dir.File("missing/folder").c_str(), error));
}

TEST(DemoIdentityMap, CoversTheImageAtLevelEightOrTheTop) {
  struct Case { int size, level, nodes; };
  const Case cases[] = {{64, 6, 2}, {128, 7, 2}, {256, 8, 2}, {1024, 8, 5}, {4096, 8, 17}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    int level, width, height;
    MapElement *map = DemoIdentityMap(c.size, &level, &width, &height);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(c.level, level);
    EXPECT_EQ(c.nodes, width);
    EXPECT_EQ(c.nodes, height);
    const MapElement &last = map[width * height - 1];
    EXPECT_EQ(float(c.nodes - 1), last.x);
    EXPECT_EQ(float(c.nodes - 1), last.y);
    std::free(map);
  }
}

TEST(MapPositionAt, InterpolatesInsideAndExtrapolatesBeyondTheGrid) {
  // Level 8, 4 x 4 nodes: the identity doubled in x, so x' = 2x, y' = y.
  std::vector<MapElement> map = Identity(4);
  for (MapElement &node : map) node.x *= 2.0f;
  struct Case { const char *name; double x, y, rx, ry; };
  const Case cases[] = {
      {"a node", 256.0, 512.0, 512.0, 512.0},
      {"inside a cell", 100.0, 300.0, 200.0, 300.0},
      {"beyond the last node", 1024.0, 1024.0, 2048.0, 1024.0},
      {"before the first node", -64.0, -32.0, -128.0, -32.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    double rx, ry;
    MapPositionAt(map.data(), 8, 4, 4, 0, 0, c.x, c.y, &rx, &ry);
    EXPECT_DOUBLE_EQ(c.rx, rx);
    EXPECT_DOUBLE_EQ(c.ry, ry);
  }
  double rx, ry;  // offsets shift the grid: node (0, 0) stands at (256, 256)
  MapPositionAt(map.data(), 8, 4, 4, 1, 1, 256.0, 256.0, &rx, &ry);
  EXPECT_DOUBLE_EQ(0.0, rx);
  EXPECT_DOUBLE_EQ(0.0, ry);
}

TEST(CompareWithTruth, MeasuresDistancesInPixelsAtTheTruthNodes) {
  const std::vector<MapElement> truth = Identity(5);   // level 6, 256 pixels
  std::vector<MapElement> shifted = Identity(5);
  shifted[12].x += 0.5f;                               // centre node, 32 pixels
  const std::vector<MapElement> coarse = Identity(2);  // level 8: the same identity
  std::vector<MapElement> moved = Identity(2);
  for (MapElement &node : moved) node.y += 0.0625f;    // 16 pixels at level 8
  struct Case { const char *name; const std::vector<MapElement> &map; int level, nodes; double rms, largest; };
  const Case cases[] = {
      {"itself", truth, 6, 5, 0.0, 0.0},
      {"one node off", shifted, 6, 5, 32.0 / 5.0, 32.0},
      {"identity of another level", coarse, 8, 2, 0.0, 0.0},
      {"uniform shift", moved, 8, 2, 16.0, 16.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MapError error;
    char message[4096];
    ASSERT_EQ(1, CompareWithTruth(truth.data(), 6, 5, 5, 0, 0, c.map.data(), c.level, c.nodes,
                                  c.nodes, 0, 0, &error, message)) << message;
    EXPECT_EQ(25, error.nodes);
    EXPECT_NEAR(c.rms, error.rms, 1e-9);
    EXPECT_NEAR(c.largest, error.largest, 1e-9);
  }
}

TEST(CompareWithTruth, RejectsMapsThatCannotBeInterpolated) {
  const std::vector<MapElement> truth = Identity(5), single = Identity(1);
  MapError error;
  char message[4096] = "";
  EXPECT_EQ(0, CompareWithTruth(truth.data(), 6, 5, 5, 0, 0, single.data(), 6, 1, 1, 0, 0, &error, message));
  EXPECT_STREQ("A map of 1 x 1 nodes cannot be interpolated: it needs 2 x 2\n", message);
  EXPECT_EQ(0, CompareWithTruth(truth.data(), 6, 0, 0, 0, 0, truth.data(), 6, 5, 5, 0, 0, &error, message));
  EXPECT_STREQ("The true map has no nodes\n", message);
}

}  // namespace
