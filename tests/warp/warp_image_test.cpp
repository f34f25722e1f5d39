// warp_image_test.cpp -- WarpImage: identity and shifts reproduce pixels exactly, affine maps beyond the grid, folds, broken nodes, a demo pair, bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <pairreg/demopair.h>
#include <pairreg/warp.h>

namespace {

using Pixels = std::vector<unsigned char>;

// Texture with no two neighbours alike, so that a pixel out of place shows.
Pixels Texture(int width, int height) {
  Pixels pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<unsigned char>((x * 37 + y * 91 + (x * y) % 13) % 251);
  return pixels;
}

// The grid of `nodesX` x `nodesY` nodes of `level` at the offsets whose
// reference position is `scale` times the moving position plus (dx, dy).
std::vector<MapElement> AffineNodes(int level, int nodesX, int nodesY, int offsetX, int offsetY,
                                    double scale, double dx, double dy) {
  const double spacing = std::ldexp(1.0, level);
  std::vector<MapElement> nodes;
  for (int j = 0; j < nodesY; ++j)
    for (int i = 0; i < nodesX; ++i)
      nodes.push_back({static_cast<float>(scale * (i + offsetX) + dx / spacing),
                       static_cast<float>(scale * (j + offsetY) + dy / spacing), 1.0f});
  return nodes;
}

// The image at full-resolution point (x, y), bilinear between pixel
// centres, clamped at the edges, as a real number.
double Bilinear(const Pixels &image, int width, int height, double x, double y) {
  const double fx = std::clamp(x - 0.5, 0.0, width - 1.0), fy = std::clamp(y - 0.5, 0.0, height - 1.0);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  const double tx = fx - x0, ty = fy - y0;
  auto at = [&](int x, int y) { return double(image[static_cast<std::size_t>(y) * width + x]); };
  return (1 - ty) * ((1 - tx) * at(x0, y0) + tx * at(x1, y0)) +
         ty * ((1 - tx) * at(x0, y1) + tx * at(x1, y1));
}

double Pearson(const unsigned char *a, const unsigned char *b, int size, int margin) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
  for (int y = margin; y < size - margin; ++y)
    for (int x = margin; x < size - margin; ++x) {
      const double va = a[y * size + x], vb = b[y * size + x];
      sa += va, sb += vb, saa += va * va, sbb += vb * vb, sab += va * vb, n += 1;
    }
  const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  return cov / std::sqrt(va * vb);
}

struct Warped {
  int status;
  Pixels pixels;
  std::string error;
};

Warped Warp(const Pixels &image, int width, int height, const std::vector<MapElement> &nodes,
            MapGrid grid, int outWidth, int outHeight, unsigned char fill = 7) {
  grid.nodes = nodes.data();
  Warped result{0, Pixels(static_cast<std::size_t>(outWidth) * outHeight, 0), ""};
  char error[4096] = "";
  result.status = WarpImage(image.data(), width, height, &grid, outWidth, outHeight, fill,
                            result.pixels.data(), error);
  result.error = error;
  return result;
}

TEST(WarpImage, IdentityMapsReproduceTheImageExactly) {
  // Grids that cover the image, that cover only its top-left part (the rest
  // extrapolated), and that start beyond its corner.
  struct Case { const char *name; int level, nodesX, nodesY, offsetX, offsetY; };
  const Case cases[] = {
      {"covering grid", 4, 8, 6, 0, 0},
      {"small grid, rest extrapolated", 4, 2, 3, 0, 0},
      {"grid offset past the corner", 3, 3, 2, 4, 5},
      {"level 0", 0, 2, 2, 0, 0},
  };
  const int width = 101, height = 67;
  const Pixels image = Texture(width, height);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto nodes = AffineNodes(c.level, c.nodesX, c.nodesY, c.offsetX, c.offsetY, 1.0, 0, 0);
    const Warped out = Warp(image, width, height, nodes,
                            {nullptr, c.level, c.nodesX, c.nodesY, c.offsetX, c.offsetY}, width,
                            height);
    ASSERT_EQ(1, out.status) << out.error;
    EXPECT_EQ(image, out.pixels);
  }
}

TEST(WarpImage, WholePixelShiftMovesTheImageAndFillsWhatNothingReaches) {
  const int width = 80, height = 48, dx = 5, dy = -3;
  const Pixels image = Texture(width, height);
  const auto nodes = AffineNodes(4, 3, 2, 0, 0, 1.0, dx, dy);
  const Warped out = Warp(image, width, height, nodes, {nullptr, 4, 3, 2, 0, 0}, width + 2, height,
                          /*fill=*/7);
  ASSERT_EQ(1, out.status) << out.error;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width + 2; ++x) {
      const int sx = x - dx, sy = y - dy;
      const bool reached = sx >= 0 && sx < width && sy >= 0 && sy < height;
      const unsigned char expected = reached ? image[sy * width + sx] : 7;
      ASSERT_EQ(expected, out.pixels[y * (width + 2) + x]) << "at " << x << ", " << y;
    }
}

TEST(WarpImage, AffineMapBeyondASmallGridSamplesTheImageBilinearly) {
  // Reference = 0.75 * moving + (10.25, 4.5): the grid of 2 x 2 nodes covers
  // a quarter of the image, the rest extrapolates the same affine map.
  const int width = 64, height = 64;
  const double scale = 0.75, dx = 10.25, dy = 4.5;
  const Pixels image = Texture(width, height);
  const auto nodes = AffineNodes(5, 2, 2, 0, 0, scale, dx, dy);
  const Warped out = Warp(image, width, height, nodes, {nullptr, 5, 2, 2, 0, 0}, width, height);
  ASSERT_EQ(1, out.status) << out.error;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double px = (x + 0.5 - dx) / scale, py = (y + 0.5 - dy) / scale;
      const bool reached = px >= 0 && px <= width && py >= 0 && py <= height;
      const double expected = reached ? Bilinear(image, width, height, px, py) : 7.0;
      ASSERT_NEAR(expected, out.pixels[y * width + x], 0.5 + 1e-6) << "at " << x << ", " << y;
    }
}

TEST(WarpImage, WhereCellsOverlapTheFirstCellWins) {
  // Three columns of nodes at reference x 0, 32 and 16 (level 4): the first
  // cell stretches moving [0, 16] over reference [0, 32], the second folds
  // moving [16, 32] back over reference [16, 32]. On the overlap the first
  // cell's stretch must show: moving x = reference x / 2.
  const int width = 32, height = 16;
  Pixels ramp(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ramp[y * width + x] = static_cast<unsigned char>(7 * x + 3);
  const std::vector<MapElement> nodes = {{0, 0, 1}, {2, 0, 1}, {1, 0, 1},
                                         {0, 1, 1}, {2, 1, 1}, {1, 1, 1}};
  const Warped out = Warp(ramp, width, height, nodes, {nullptr, 4, 3, 2, 0, 0}, width, height);
  ASSERT_EQ(1, out.status) << out.error;
  for (int x = 16; x < 32; ++x) {
    const double moving = (x + 0.5) / 2;
    EXPECT_NEAR(Bilinear(ramp, width, height, moving, 8.5), out.pixels[8 * width + x], 0.5 + 1e-6)
        << "at " << x;
  }
}

TEST(WarpImage, TheTrueMapOfADemoPairAlignsItsImageWithTheReference) {
  DemoPair pair;
  char error[4096];
  ASSERT_EQ(1, MakeDemoPair(256, 11, 20.0, &pair, error)) << error;
  const MapGrid truth{pair.truth, pair.truthLevel, pair.truthWidth, pair.truthHeight, 0, 0};
  Pixels warped(256 * 256);
  ASSERT_EQ(1, WarpImage(pair.image, 256, 256, &truth, 256, 256, 0, warped.data(), error)) << error;
  // Beyond the largest displacement from the edge every pixel is reached.
  const int margin = 21;
  const double before = Pearson(pair.image, pair.reference, 256, margin);
  const double after = Pearson(warped.data(), pair.reference, 256, margin);
  FreeDemoPair(&pair);
  EXPECT_GT(after, before + 0.2) << "before " << before << ", after " << after;
  EXPECT_GT(after, 0.8);
}

TEST(WarpImage, ANodeWithoutAUsablePositionSpoilsOnlyItsOwnCells) {
  // Node (2, 2) of an identity grid is the corner of the bottom-right cell
  // alone; the other three cells must still show the image.
  const int size = 32;
  const Pixels image = Texture(size, size);
  for (const float bad : {NAN, INFINITY, 1e30f}) {
    SCOPED_TRACE(bad);
    auto nodes = AffineNodes(4, 3, 3, 0, 0, 1.0, 0, 0);
    nodes[8].x = nodes[8].y = bad;
    const Warped out = Warp(image, size, size, nodes, {nullptr, 4, 3, 3, 0, 0}, size, size);
    ASSERT_EQ(1, out.status) << out.error;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if (x >= 16 && y >= 16) continue;
        ASSERT_EQ(image[y * size + x], out.pixels[y * size + x]) << x << ", " << y;
      }
  }
  // Without a number the spoilt cell reaches nothing at all.
  auto nodes = AffineNodes(4, 3, 3, 0, 0, 1.0, 0, 0);
  nodes[8].x = NAN;
  const Warped out = Warp(image, size, size, nodes, {nullptr, 4, 3, 3, 0, 0}, size, size, 7);
  EXPECT_EQ(7, out.pixels[20 * size + 20]);
}

TEST(WarpImage, RefusesBadArgumentsAndLeavesTheOutputAlone) {
  const Pixels image = Texture(32, 32);
  const auto square = AffineNodes(4, 3, 3, 0, 0, 1.0, 0, 0);
  struct Case { const char *name; MapGrid grid; int outWidth, outHeight; std::string message; };
  const Case cases[] = {
      {"one column of nodes", {nullptr, 4, 1, 3, 0, 0}, 32, 32,
       "WarpImage: the map must have at least 2 x 2 nodes (it has 1 x 3)\n"},
      {"negative level", {nullptr, -1, 3, 3, 0, 0}, 32, 32,
       "WarpImage: the map's level must be 0 to 30 (it is -1)\n"},
      {"level too large", {nullptr, 31, 3, 3, 0, 0}, 32, 32,
       "WarpImage: the map's level must be 0 to 30 (it is 31)\n"},
      {"empty output", {nullptr, 4, 3, 3, 0, 0}, 0, 32,
       "WarpImage: the output must have pixels (it is 0 x 32)\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Pixels untouched(32 * 32, 0);
    MapGrid grid = c.grid;
    grid.nodes = square.data();
    char error[4096] = "";
    EXPECT_EQ(0, WarpImage(image.data(), 32, 32, &grid, c.outWidth, c.outHeight, 9,
                           untouched.data(), error));
    EXPECT_EQ(c.message, error);
    EXPECT_EQ(Pixels(32 * 32, 0), untouched);
  }
}

}  // namespace
