// demo_pair_test.cpp -- the demo pair generator and the map error measure: sizes, reproducibility, the true map, section pairs, extrapolation, dense fields.
#include <pairreg/demopair.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// White noise's sigma in an image (Immerkaer's estimator): the mask cancels
// planes and smooth curvature, so the scene's structure hardly reaches it.
double NoiseSigma(const unsigned char *image, int size) {
  double sum = 0.0;
  for (int y = 1; y < size - 1; ++y)
    for (int x = 1; x < size - 1; ++x) {
      auto at = [&](int dx, int dy) { return double(image[(y + dy) * size + x + dx]); };
      sum += std::fabs(at(-1, -1) - 2 * at(0, -1) + at(1, -1) - 2 * at(-1, 0) + 4 * at(0, 0) -
                       2 * at(1, 0) + at(-1, 1) - 2 * at(0, 1) + at(1, 1));
    }
  return std::sqrt(M_PI / 2) * sum / (6.0 * (size - 2) * (size - 2));
}

// The moving image against the reference seen through the true map (the
// reference pixel nearest to where each image pixel's centre lands). The
// gain and offset take out both images' noise, whose sigma they are given.
struct ThroughTruth { double correlation, gain, offset; };

ThroughTruth CompareThroughTruth(const DemoPair &pair, double imageNoise, double referenceNoise) {
  const int size = pair.size;
  double si = 0, sr = 0, sii = 0, srr = 0, sir = 0;
  int n = 0;
  for (int y = 32; y < size - 32; ++y)
    for (int x = 32; x < size - 32; ++x) {
      double rx, ry;
      MapPositionAt(pair.truth, 6, pair.truthWidth, pair.truthHeight, 0, 0, x + 0.5, y + 0.5, &rx, &ry);
      const double i = pair.image[y * size + x], r = pair.reference[int(ry) * size + int(rx)];
      si += i, sr += r, sii += i * i, srr += r * r, sir += i * r, ++n;
    }
  const double mi = si / n, mr = sr / n;
  const double vi = sii / n - mi * mi, vr = srr / n - mr * mr, cir = sir / n - mi * mr;
  const double gain = std::sqrt((vi - imageNoise * imageNoise) / (vr - referenceNoise * referenceNoise));
  return {cir / std::sqrt(vi * vr), gain, mi - gain * mr};
}

TEST(DemoPair, RejectsUnsupportedSizesAndDisplacements) {
  struct Case { const char *name; int size; double displacement; };
  const Case cases[] = {
      {"zero", 0, 20.0},           {"below 64", 63, 20.0},        {"above 32768", 32769, 20.0},
      {"negative", -64, 20.0},     {"negative displacement", 64, -1.0},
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

// FNV-1a over the image, the reference and the true map's nodes.
std::uint64_t Checksum(const DemoPair &pair) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto add = [&](const void *data, std::size_t bytes) {
    for (std::size_t k = 0; k < bytes; ++k) {
      hash ^= static_cast<const unsigned char *>(data)[k];
      hash *= 0x100000001b3ull;
    }
  };
  const std::size_t pixels = static_cast<std::size_t>(pair.size) * pair.size;
  add(pair.image, pixels);
  add(pair.reference, pixels);
  add(pair.truth, sizeof(MapElement) * pair.truthWidth * pair.truthHeight);
  return hash;
}

// Benchmarks and earlier measurements rest on these pairs staying as they
// were when only powers of two were made. The checksums were taken from
// the files that pairreg_demo_pair [--sections] 64 FOLDER 3 wrote when
// built at commit 839d546, before any size was allowed (the pixels of
// image.pgm and reference.pgm, then the nodes of truth.map); the 1024 pairs
// of that build were compared with cmp as well.
TEST(DemoPair, PowerOfTwoPairsAreThoseOfTheFormerGenerator) {
  struct Case { const char *name; DemoPairKind kind; std::uint64_t checksum; };
  const Case cases[] = {
      {"easy", DEMO_PAIR_EASY, 0x417fd2ac0271958dull},
      {"sections", DEMO_PAIR_SECTIONS, 0xd3774a9badd712d0ull},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char error[4096];
    DemoPair pair;
    ASSERT_EQ(1, MakeDemoPairOfKind(64, 3, DEMO_PAIR_MAX_DISPLACEMENT, c.kind, &pair, error)) << error;
    EXPECT_EQ(c.checksum, Checksum(pair));
    EXPECT_EQ(nullptr, pair.mask);
    FreeDemoPair(&pair);
  }
}

TEST(DemoPair, TrueMapHasANodeEvery64PixelsCoversTheImageAndMovesUpTo20) {
  for (int size : {64, 200, 256, 1000, 1024}) {
    SCOPED_TRACE(size);
    char error[4096];
    DemoPair pair;
    ASSERT_EQ(1, MakeDemoPair(size, 3, 20.0, &pair, error)) << error;
    EXPECT_EQ(6, pair.truthLevel);
    EXPECT_EQ((size + 63) / 64 + 1, pair.truthWidth);
    EXPECT_EQ((size + 63) / 64 + 1, pair.truthHeight);
    EXPECT_GE(64 * (pair.truthWidth - 1), size);
    double largest = 0.0;
    for (int j = 0; j < pair.truthHeight; ++j)
      for (int i = 0; i < pair.truthWidth; ++i) {
        const MapElement &node = pair.truth[j * pair.truthWidth + i];
        // The bound holds over the image; the last nodes may lie beyond it.
        if (64 * std::max(i, j) <= size)
          largest = std::max(largest, 64.0 * std::hypot(node.x - i, node.y - j));
        EXPECT_EQ(1.0f, node.c);
      }
    EXPECT_LE(largest, 20.0 + 1e-3);
    EXPECT_GT(largest, 8.0);  // sampled at the nodes only, but a real deformation
    FreeDemoPair(&pair);
  }
}

// The moving image shows the scene through the true map: its pixels agree
// with the reference there far better than with the identity, up to the
// far edge of sizes that are not a multiple of the node spacing.
TEST(DemoPair, ImageMatchesTheReferenceThroughTheTrueMap) {
  for (int size : {256, 232}) {
    SCOPED_TRACE(size);
    char error[4096];
    DemoPair pair;
    ASSERT_EQ(1, MakeDemoPair(size, 5, 20.0, &pair, error)) << error;
    auto meanSquaredDifference = [&](bool throughTruth) {
      double sum = 0.0;
      int n = 0;
      for (int y = 32; y < size - 32; y += 2)
        for (int x = 32; x < size - 8; x += 2) {
          double rx = x + 0.5, ry = y + 0.5;
          if (throughTruth)
            MapPositionAt(pair.truth, 6, pair.truthWidth, pair.truthHeight, 0, 0, x + 0.5, y + 0.5, &rx, &ry);
          const int ix = std::clamp(static_cast<int>(rx), 0, size - 1), iy = std::clamp(static_cast<int>(ry), 0, size - 1);
          // The image carries a gain of 0.8 and an offset of 30.
          const double predicted = 0.8 * pair.reference[iy * size + ix] + 30.0;
          sum += (pair.image[y * size + x] - predicted) * (pair.image[y * size + x] - predicted);
          ++n;
        }
      return sum / n;
    };
    const double aligned = meanSquaredDifference(true), unaligned = meanSquaredDifference(false);
    std::printf("mean squared difference: through the true map %.1f, identity %.1f\n", aligned, unaligned);
    EXPECT_LT(aligned, 0.6 * unaligned);
    FreeDemoPair(&pair);
  }
}

TEST(DemoPairKind, EachKindCarriesItsNoiseContrastAndBrightness) {
  struct Case { const char *name; DemoPairKind kind; double noise, gain, offset; };
  const Case cases[] = {
      {"easy", DEMO_PAIR_EASY, 6.0, 0.8, 30.0},
      {"sections", DEMO_PAIR_SECTIONS, 15.0, 1.25, -40.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char error[4096];
    DemoPair pair;
    ASSERT_EQ(1, MakeDemoPairOfKind(256, 5, 20.0, c.kind, &pair, error)) << error;
    const double imageNoise = NoiseSigma(pair.image, 256), referenceNoise = NoiseSigma(pair.reference, 256);
    EXPECT_NEAR(c.noise, imageNoise, 0.1 * c.noise);
    EXPECT_NEAR(c.noise, referenceNoise, 0.1 * c.noise);
    const ThroughTruth seen = CompareThroughTruth(pair, imageNoise, referenceNoise);
    EXPECT_NEAR(c.gain, seen.gain, 0.1);
    EXPECT_NEAR(c.offset, seen.offset, 10.0);
    FreeDemoPair(&pair);
  }
}

// Sections share the cells, membranes and vesicles but neither the grain
// nor the noise: through the true map they still correlate, but clearly
// less than the easy pair of the same seed.
TEST(DemoPairKind, SectionsShareTheStructureButNotTheGrain) {
  double correlation[2];
  for (DemoPairKind kind : {DEMO_PAIR_EASY, DEMO_PAIR_SECTIONS}) {
    char error[4096];
    DemoPair pair;
    ASSERT_EQ(1, MakeDemoPairOfKind(256, 6, 20.0, kind, &pair, error)) << error;
    correlation[kind] = CompareThroughTruth(pair, NoiseSigma(pair.image, 256), NoiseSigma(pair.reference, 256)).correlation;
    FreeDemoPair(&pair);
  }
  std::printf("correlation through the true map: easy %.3f, sections %.3f\n", correlation[0], correlation[1]);
  EXPECT_GT(correlation[DEMO_PAIR_EASY], 0.7);
  EXPECT_LT(correlation[DEMO_PAIR_SECTIONS], correlation[DEMO_PAIR_EASY] - 0.1);
  EXPECT_GT(correlation[DEMO_PAIR_SECTIONS], 0.4);
}

TEST(DemoPairKind, SectionsDependOnlyOnSizeSeedAndKind) {
  char error[4096];
  DemoPair a, b, otherSeed, easy;
  ASSERT_EQ(1, MakeDemoPairOfKind(128, 7, 20.0, DEMO_PAIR_SECTIONS, &a, error)) << error;
  ASSERT_EQ(1, MakeDemoPairOfKind(128, 7, 20.0, DEMO_PAIR_SECTIONS, &b, error)) << error;
  ASSERT_EQ(1, MakeDemoPairOfKind(128, 8, 20.0, DEMO_PAIR_SECTIONS, &otherSeed, error)) << error;
  ASSERT_EQ(1, MakeDemoPairOfKind(128, 7, 20.0, DEMO_PAIR_EASY, &easy, error)) << error;
  EXPECT_EQ(0, std::memcmp(a.image, b.image, 128 * 128));
  EXPECT_EQ(0, std::memcmp(a.reference, b.reference, 128 * 128));
  EXPECT_EQ(0, std::memcmp(a.truth, b.truth, sizeof(MapElement) * 9));
  EXPECT_NE(0, std::memcmp(a.image, otherSeed.image, 128 * 128));
  EXPECT_NE(0, std::memcmp(a.reference, easy.reference, 128 * 128));
  for (DemoPair *pair : {&a, &b, &otherSeed, &easy}) FreeDemoPair(pair);

  DemoPair rejected;
  EXPECT_EQ(0, MakeDemoPairOfKind(128, 7, 20.0, static_cast<DemoPairKind>(2), &rejected, error));
  EXPECT_STREQ("Unknown kind of demo pair 2\n", error);
  EXPECT_EQ(nullptr, rejected.image);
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
  const Case cases[] = {{64, 6, 2},  {128, 7, 2},  {256, 8, 2},   {1024, 8, 5},
                        {4096, 8, 17}, {100, 6, 3}, {200, 7, 3}, {1000, 8, 5}};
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
  std::vector<MapElement> ramp = Identity(5);
  for (int k = 0; k < 25; ++k) ramp[k].x += k / 64.0f;  // node k is k pixels off
  struct Case { const char *name; const std::vector<MapElement> &map; int level, nodes; double rms, p95, largest; };
  const Case cases[] = {
      {"itself", truth, 6, 5, 0.0, 0.0, 0.0},
      {"one node off", shifted, 6, 5, 32.0 / 5.0, 0.0, 32.0},
      {"identity of another level", coarse, 8, 2, 0.0, 0.0, 0.0},
      {"uniform shift", moved, 8, 2, 16.0, 16.0, 16.0},
      // 24 of the 25 distances (ceil(0.95 * 25)) are 23 pixels or less.
      {"every node off by another distance", ramp, 6, 5, 14.0, 23.0, 24.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MapError error;
    char message[4096];
    ASSERT_EQ(1, CompareWithTruth(truth.data(), 6, 5, 5, 0, 0, c.map.data(), c.level, c.nodes,
                                  c.nodes, 0, 0, &error, message)) << message;
    EXPECT_EQ(25, error.nodes);
    EXPECT_NEAR(c.rms, error.rms, 1e-5);
    EXPECT_NEAR(c.p95, error.p95, 1e-5);
    EXPECT_NEAR(c.largest, error.largest, 1e-5);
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

// A field file as the B-spline peer writes it: float32 (dx, dy) per pixel, row-major.
std::string FieldBytes(const std::vector<float> &field) {
  return std::string(reinterpret_cast<const char *>(field.data()), field.size() * sizeof(float));
}

TEST(ReadDisplacementField, ReadsExactlyTheGivenSize) {
  TempDir dir;
  const std::vector<float> field = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, -8.5f};  // 2 x 2
  dir.Write("field.raw", FieldBytes(field));
  char error[4096];
  float *read = nullptr;
  ASSERT_EQ(1, ReadDisplacementField(dir.File("field.raw").c_str(), 2, 2, &read, error)) << error;
  EXPECT_EQ(0, std::memcmp(field.data(), read, sizeof(float) * 8));
  std::free(read);

  struct Case { const char *name; std::string file; int width, height; std::string message; };
  const Case cases[] = {
      {"too short", "field.raw", 3, 2, dir.File("field.raw") + " holds fewer than 3 x 2 displacement pairs\n"},
      {"a side below 2", "field.raw", 2, 1, "A displacement field of 2 x 1 pixels is not from 2 x 2 to 65536 x 65536\n"},
      {"too long", "long.raw", 2, 2, dir.File("long.raw") + " holds more than 2 x 2 displacement pairs\n"},
      {"missing", "none.raw", 2, 2, "Could not open " + dir.File("none.raw") + ": No such file or directory\n"},
  };
  dir.Write("long.raw", FieldBytes(field) + "x");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    read = reinterpret_cast<float *>(1);
    EXPECT_EQ(0, ReadDisplacementField(dir.File(c.file).c_str(), c.width, c.height, &read, error));
    EXPECT_EQ(nullptr, read);
    EXPECT_EQ(c.message, error);
  }
}

// A 256 x 256 field against a level-6 truth of 5 x 5 nodes at the pixel
// corners 0, 64, ..., 256: the outer nodes lie half a pixel beyond the
// outermost pixel centres.
TEST(CompareFieldWithTruth, InterpolatesBetweenPixelCentresAndBeyondThem) {
  constexpr int kSide = 256;
  // An affine truth: x' = x + 3 + 0.01 y, y' = y - 2 + 0.02 x.
  std::vector<MapElement> affine = Identity(5);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      affine[j * 5 + i].x += (3.0f + 0.01f * 64 * j) / 64;
      affine[j * 5 + i].y += (-2.0f + 0.02f * 64 * i) / 64;
    }
  std::vector<float> affineField, oneBump(2 * kSide * kSide, 0.0f);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      affineField.push_back(3.0f + 0.01f * (y + 0.5f));
      affineField.push_back(-2.0f + 0.02f * (x + 0.5f));
    }
  // Pixel (64, 64) is one of the four whose centres surround the corner
  // (64, 64), so that node sees a quarter of its displacement.
  oneBump[2 * (64 * kSide + 64)] = 8.0f;
  const std::vector<MapElement> identity = Identity(5);
  struct Case { const char *name; const std::vector<MapElement> &truth; const std::vector<float> &field; double rms, p95, largest; };
  const Case cases[] = {
      {"affine everywhere, edges too", affine, affineField, 0.0, 0.0, 0.0},
      {"one pixel moved", identity, oneBump, 2.0 / 5.0, 0.0, 2.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MapError error;
    char message[4096];
    ASSERT_EQ(1, CompareFieldWithTruth(c.truth.data(), 6, 5, 5, 0, 0, c.field.data(), kSide, kSide,
                                       &error, message)) << message;
    EXPECT_EQ(25, error.nodes);
    EXPECT_NEAR(c.rms, error.rms, 1e-4);
    EXPECT_NEAR(c.p95, error.p95, 1e-4);
    EXPECT_NEAR(c.largest, error.largest, 1e-4);
  }
  MapError error;
  char message[4096];
  EXPECT_EQ(0, CompareFieldWithTruth(identity.data(), 6, 5, 5, 0, 0, oneBump.data(), 1, 1, &error, message));
  EXPECT_STREQ("A displacement field of 1 x 1 pixels cannot be interpolated: it needs 2 x 2\n", message);
}

}  // namespace
