// masked_search_test.cpp -- the mesh search with aux masks, through the host evaluator: full masks change nothing, padding and masked garbage never pull the map.
#include <pairreg/demopair.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "host_evaluator.h"
#include "mesh_alignment.h"
#include "search_fixtures.h"

namespace {

using pairreg_test::IdentityMap;
using pairreg_test::RecordMap;
using pairreg_test::ReportedMap;
using Bytes = std::vector<unsigned char>;

struct Pair {
  int side = 0;
  Bytes image, reference;
  std::vector<MapElement> truth;  // level 6, side / 64 + 1 nodes a row
};

Pair DemoPair(int side, double displacement, DemoPairKind kind, unsigned long seed = 7) {
  ::DemoPair made{};
  char error[4096];
  EXPECT_EQ(1, MakeDemoPairOfKind(side, seed, displacement, kind, &made, error)) << error;
  Pair pair;
  pair.side = side;
  const size_t pixels = static_cast<size_t>(side) * side;
  pair.image.assign(made.image, made.image + pixels);
  pair.reference.assign(made.reference, made.reference + pixels);
  pair.truth.assign(made.truth, made.truth + made.truthWidth * made.truthHeight);
  FreeDemoPair(&made);
  return pair;
}

struct Registration {
  float correlation;
  std::vector<ReportedMap> reports;
};

// Registers from the identity with the default settings down to
// `finestLevel`, on two threads, from a fixed random state.
Registration Align(const Pair &pair, const unsigned char *imageMask, const unsigned char *referenceMask,
          bool auxMasks, int finestLevel = 6) {
  pairreg::SearchOptions options;
  options.auxMasks = auxMasks;
  options.finestLevel = finestLevel;
  pairreg::HostEvaluator evaluator(2);
  const int nodes = pair.side / 64 + 1;
  const std::vector<MapElement> map = IdentityMap(nodes);
  Registration run;
  srand48(9);
  run.correlation = pairreg::RunMeshAlignment(
      pair.side, pair.side, pair.image.data(), imageMask, pair.side, pair.side,
      pair.reference.data(), referenceMask, 6, nodes, nodes, 0, 0, map.data(), RecordMap,
      &run.reports, evaluator, options);
  return run;
}

// RMS distance in pixels of the last map from `expected(x, y)` (reference
// position of moving pixel (x, y)), over the inner nodes at (x, y) for
// which counts(x, y) holds.
template <typename Expected, typename Counts>
double RmsError(const ReportedMap &map, Expected expected, Counts counts) {
  const double unit = std::ldexp(1.0, map.level);
  double sum = 0.0;
  int count = 0;
  for (int j = 1; j + 1 < map.height; ++j) {
    for (int i = 1; i + 1 < map.width; ++i) {
      if (!counts(i * unit, j * unit)) continue;
      const MapElement &n = map.nodes[j * map.width + i];
      double ex, ey;
      expected(i * unit, j * unit, &ex, &ey);
      sum += std::pow(n.x * unit - ex, 2) + std::pow(n.y * unit - ey, 2);
      ++count;
    }
  }
  return std::sqrt(sum / count);
}

// The demo pair's true map at moving pixel (x, y), bilinear between its nodes.
struct Truth {
  const Pair *pair;
  void operator()(double x, double y, double *rx, double *ry) const {
    const int nodes = pair->side / 64 + 1;
    const int i = std::min(static_cast<int>(x / 64), nodes - 2);
    const int j = std::min(static_cast<int>(y / 64), nodes - 2);
    const double a = x / 64 - i, b = y / 64 - j;
    auto at = [&](int di, int dj) { return pair->truth[(j + dj) * nodes + i + di]; };
    *rx = 64 * ((1 - b) * ((1 - a) * at(0, 0).x + a * at(1, 0).x) +
                b * ((1 - a) * at(0, 1).x + a * at(1, 1).x));
    *ry = 64 * ((1 - b) * ((1 - a) * at(0, 0).y + a * at(1, 0).y) +
                b * ((1 - a) * at(0, 1).y + a * at(1, 1).y));
  }
};

Bytes Filled(int side, unsigned char value) {
  return Bytes(static_cast<size_t>(side) * side, value);
}

void ExpectSameMaps(const Registration &expected, const Registration &actual) {
  EXPECT_EQ(expected.correlation, actual.correlation);
  ASSERT_EQ(expected.reports.size(), actual.reports.size());
  for (size_t k = 0; k < expected.reports.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<MapElement> &a = expected.reports[k].nodes;
    const std::vector<MapElement> &b = actual.reports[k].nodes;
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(MapElement)));
  }
}

TEST(MaskedSearch, FullMasksGiveTheMapsOfNoMasksBitForBit) {
  const Pair pair = DemoPair(256, 12.0, DEMO_PAIR_SECTIONS);
  const Bytes full = Filled(256, 255);
  const Registration plain = Align(pair, nullptr, nullptr, false);
  ASSERT_EQ(3u, plain.reports.size());
  const struct {
    const char *name;
    const unsigned char *image, *reference;
  } kCases[] = {
      {"both masks full", full.data(), full.data()},
      {"image mask only", full.data(), nullptr},
      {"reference mask only", nullptr, full.data()},
      {"masks switched on, none given", nullptr, nullptr},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectSameMaps(plain, Align(pair, c.image, c.reference, true));
  }
}

// A mask that marks [0, w) x [0, h) usable (255) and the rest unusable.
Bytes CornerMask(int side, int w, int h) {
  Bytes mask = Filled(side, 0);
  for (int y = 0; y < h; ++y) std::memset(&mask[static_cast<size_t>(y) * side], 255, w);
  return mask;
}

// Fills everything outside [0, w) x [0, h) with `padding(random)`.
template <typename Padding>
void Pad(Bytes *pixels, int side, int w, int h, Padding padding) {
  std::mt19937 random(3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (x >= w || y >= h) (*pixels)[static_cast<size_t>(y) * side + x] = padding(random);
}

TEST(MaskedSearch, ImageInACanvasRegistersOnlyWithItsMask) {
  // The scene's first 320 x 192 pixels in both canvases of 512, the
  // reference's content moved by (6, -4) pixels, so moving point p lies at
  // p + (6, -4) in the reference.
  const int side = 512, w = 320, h = 192, dx = 6, dy = -4;
  const Pair scene = DemoPair(side, 0.0, DEMO_PAIR_EASY);
  Pair pair;
  pair.side = side;
  pair.image = scene.image;
  pair.reference = Filled(side, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pair.reference[static_cast<size_t>(y) * side + x] =
          scene.reference[static_cast<size_t>(y - dy + 8) * side + (x - dx + 8)];
  // The image shows scene point p + 8 at p too: the same scene offset.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pair.image[static_cast<size_t>(y) * side + x] =
          scene.image[static_cast<size_t>(y + 8) * side + (x + 8)];
  const Bytes mask = CornerMask(side, w, h);
  const auto shifted = [&](double x, double y, double *rx, double *ry) {
    *rx = x + dx;
    *ry = y + dy;
  };
  const struct {
    const char *name;
    int padding;  // -1: unrelated texture
  } kCases[] = {{"padding of texture", -1}, {"constant padding", 0}};
  std::vector<Registration> maskedRuns;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Pair padded = pair;
    const auto fill = [&](std::mt19937 &random) {
      return static_cast<unsigned char>(c.padding >= 0 ? c.padding : random() % 256);
    };
    Pad(&padded.image, side, w, h, fill);
    Pad(&padded.reference, side, w, h, fill);
    const Registration masked = Align(padded, mask.data(), mask.data(), true, 7);
    const Registration unmasked = Align(padded, nullptr, nullptr, false, 7);
    // The nodes with image on every side.
    const auto inside = [&](double x, double y) { return x < w && y < h; };
    const double maskedError = RmsError(masked.reports.back(), shifted, inside);
    const double unmaskedError = RmsError(unmasked.reports.back(), shifted, inside);
    std::printf("%s: RMS error at level 7 %.3f px masked, %.3f px unmasked; correlation %.3f, %.3f\n",
                c.name, maskedError, unmaskedError, masked.correlation, unmasked.correlation);
    EXPECT_GT(masked.correlation, 0.5f);
    EXPECT_LT(maskedError, 0.5);
    EXPECT_GT(unmaskedError, 1.0);
    maskedRuns.push_back(masked);
  }
  // What lies under the mask is never read into a sum.
  ExpectSameMaps(maskedRuns[0], maskedRuns[1]);
}

TEST(MaskedSearch, MaskedGarbageInsideTheImageBarelyMovesTheMap) {
  const int side = 512;
  const Pair pair = DemoPair(side, 12.0, DEMO_PAIR_SECTIONS);
  // A band of high-contrast texture unrelated to the scene (a fold, say)
  // across the moving image, rows 192 .. 319: a checkerboard of 8 pixels.
  Pair spoiled = pair;
  Bytes mask = Filled(side, 255);
  for (int y = 192; y < 320; ++y) {
    for (int x = 0; x < side; ++x) {
      const size_t i = static_cast<size_t>(y) * side + x;
      spoiled.image[i] = (x / 8 + y / 8) % 2 ? 255 : 0;
      mask[i] = 0;
    }
  }
  // The nodes off the band's cells, where the scene still says where they go.
  const auto offBand = [](double, double y) { return y < 192 || y > 320; };
  const Truth truth{&pair};
  const auto error = [&](const Registration &run) {
    return RmsError(run.reports.back(), truth, offBand);
  };
  const double clean = error(Align(pair, nullptr, nullptr, false));
  const double masked = error(Align(spoiled, mask.data(), nullptr, true));
  const double unmasked = error(Align(spoiled, nullptr, nullptr, false));
  std::printf("RMS error from the truth off the band: clean %.3f px, band masked %.3f px, "
              "band unmasked %.3f px\n", clean, masked, unmasked);
  EXPECT_LT(masked, clean + 0.25);
  EXPECT_GT(unmasked, 1.5 * masked);
}

}  // namespace
