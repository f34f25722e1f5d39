// picture_shapes_test.cpp -- both writers on images that are not square and pairs of two sizes, and the square calls' bytes.
#include <pairreg/pictures.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "block_image.h"
#include "demo_pair_test.h"
#include "png_reading.h"
#include "temp_dir.h"

namespace {

using pairreg_test::BlockValue;
using pairreg_test::Blocks;
using pairreg_test::DemoPairTest;
using pairreg_test::Pixel;
using pairreg_test::PngPicture;
using pairreg_test::ReadPng;
using pairreg_test::ShiftedIdentity;
using pairreg_test::TempDir;

const Pixel kMesh{255, 240, 96};

int Shrunk(int side, int factor) { return (side + factor - 1) / factor; }

// Nodes a map at `level` needs to cover `side` pixels.
int NodesOver(int side, int level) { return Shrunk(side, 1 << level) + 1; }

// A map over a width x height moving image that moves it by (shiftX, shiftY)
// pixels, and its nodes.
struct ShiftMap {
  ShiftMap(int width, int height, int level, double shiftX, double shiftY)
      : nodes(ShiftedIdentity(NodesOver(width, level), NodesOver(height, level), level, shiftX,
                              shiftY)),
        grid{nodes.data(), level, NodesOver(width, level), NodesOver(height, level), 0, 0} {}
  std::vector<MapElement> nodes;
  MapGrid grid;
};

struct Shape {
  int imageWidth, imageHeight, referenceWidth, referenceHeight, factor;
};

// Image and reference are one block pattern (blocks as large as the
// factor, so that shrinking keeps their values), seen before through the
// identity and after moved by two picture pixels right and one down: the
// moving image must be grey over the reference exactly where it reaches
// in the reference's frame, and absent (green alone) elsewhere.
TEST(OverlayShapes, PanelsShowTheMovingImageInTheReferenceFrame) {
  const Shape shapes[] = {
      {300, 200, 256, 320, 1},
      {1200, 3000, 1000, 3000, 2},   // held to 2048 high
      {2100, 300, 3000, 200, 3},     // held to 2048 wide, by a factor not a power of two
      {65536, 256, 65536, 256, 64},  // the longest side
  };
  TempDir dir;
  for (const Shape &s : shapes) {
    SCOPED_TRACE(std::to_string(s.imageWidth) + "x" + std::to_string(s.imageHeight) + " on " +
                 std::to_string(s.referenceWidth) + "x" + std::to_string(s.referenceHeight));
    const int f = s.factor, level = 8;
    const std::vector<unsigned char> image = Blocks(s.imageWidth, s.imageHeight, f);
    const std::vector<unsigned char> reference = Blocks(s.referenceWidth, s.referenceHeight, f);
    const ShiftMap before(s.imageWidth, s.imageHeight, level, 0, 0);
    const ShiftMap after(s.imageWidth, s.imageHeight, level, 2 * f, f);
    const std::string path = dir.File("overlay.png");
    char error[4096] = "";
    ASSERT_EQ(1, WriteOverlayPngOf(path.c_str(), image.data(), s.imageWidth, s.imageHeight,
                                   reference.data(), s.referenceWidth, s.referenceHeight,
                                   &before.grid, &after.grid, error))
        << error;
    const PngPicture picture = ReadPng(path);
    ASSERT_TRUE(picture.read);
    const int panelWidth = Shrunk(s.referenceWidth, f), panelHeight = Shrunk(s.referenceHeight, f);
    ASSERT_EQ(2 * panelWidth, picture.width);
    ASSERT_EQ(panelHeight, picture.height);
    const int movingWidth = Shrunk(s.imageWidth, f), movingHeight = Shrunk(s.imageHeight, f);
    int wrong = 0, compared = 0;
    for (int panel = 0; panel < 2; ++panel)
      for (int y = 0; y < panelHeight; ++y)
        for (int x = 1; x < panelWidth - 1; ++x) {  // the outer columns make the separator
          const Pixel p = picture.At(panel * panelWidth + x, y);
          if (p == kMesh) continue;
          const int mx = x - 2 * panel, my = y - panel;
          const bool reached = mx >= 0 && my >= 0 && mx < movingWidth && my < movingHeight;
          const int moving = reached ? BlockValue(mx * f, my * f, f) : 0;
          wrong += !(p == Pixel{moving, BlockValue(x * f, y * f, f), moving});
          ++compared;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_GT(compared, picture.width * picture.height / 2);
  }
}

// Where the full-size position lands in a picture shrunk by `factor`.
double InPicture(double position, int factor) { return (position + 0.5) / factor - 0.5; }

// The truth is the identity at a node every 64 pixels and the map is off
// by 2 pixels to the right: every node has a red mark and an arrow, and
// the rest is the image dimmed, all in the image's own shape.
TEST(ErrorPlotShapes, MarksEveryNodeOfANonSquareImage) {
  struct Case { int width, height, factor; };
  const Case cases[] = {{300, 200, 1}, {64, 3000, 2}, {5000, 90, 3}};
  const Pixel red{255, 0, 0};
  const double arrowScale = 4.0, arrow = 2.0 * arrowScale;
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<unsigned char> image = Blocks(c.width, c.height, c.factor);
    const ShiftMap truth(c.width, c.height, 6, 0, 0), map(c.width, c.height, 6, 2, 0);
    const std::string path = dir.File("plot.png");
    char error[4096] = "";
    ASSERT_EQ(1, WriteErrorPlotPngOf(path.c_str(), image.data(), c.width, c.height, &truth.grid,
                                     &map.grid, arrowScale, error))
        << error;
    const PngPicture picture = ReadPng(path);
    ASSERT_TRUE(picture.read);
    ASSERT_EQ(Shrunk(c.width, c.factor), picture.width);
    ASSERT_EQ(Shrunk(c.height, c.factor), picture.height);
    std::vector<char> nearNode(static_cast<std::size_t>(picture.width) * picture.height, 0);
    int unmarked = 0;
    for (int j = 0; j < truth.grid.height; ++j)
      for (int i = 0; i < truth.grid.width; ++i) {
        const long x = std::lround(InPicture(64.0 * i, c.factor));
        const long y = std::lround(InPicture(64.0 * j, c.factor));
        // A node just past the edge still marks the edge's pixels.
        if (x < picture.width && y < picture.height) unmarked += !(picture.At(x, y) == red);
        for (long v = std::max(0L, y - 4); v <= std::min<long>(picture.height - 1, y + 4); ++v)
          for (long u = std::max(0L, x - 4); u <= std::min<long>(picture.width - 1, x + 4 + arrow);
               ++u)
            nearNode[v * picture.width + u] = 1;
      }
    EXPECT_EQ(0, unmarked);
    int notDimmed = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const int dimmed = BlockValue(x * c.factor, y * c.factor, c.factor) / 2;
        if (nearNode[y * picture.width + x]) continue;
        notDimmed += !(picture.At(x, y) == Pixel{dimmed, dimmed, dimmed});
      }
    EXPECT_EQ(0, notDimmed);
  }
}

std::string Bytes(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

using SquareCallTest = DemoPairTest;

TEST_F(SquareCallTest, WritesTheBytesOfTheGeneralCall) {
  const std::vector<MapElement> identity = ShiftedIdentity(kSize / 64 + 1, 6, 0, 0);
  const MapGrid before{identity.data(), 6, kSize / 64 + 1, kSize / 64 + 1, 0, 0};
  const MapGrid truth{pair_.truth, pair_.truthLevel, pair_.truthWidth, pair_.truthHeight, 0, 0};
  const std::string square = dir_.File("square.png"), general = dir_.File("general.png");
  char error[4096] = "";
  ASSERT_EQ(1, WriteOverlayPng(square.c_str(), pair_.image, pair_.reference, kSize, &before,
                               &truth, error))
      << error;
  ASSERT_EQ(1, WriteOverlayPngOf(general.c_str(), pair_.image, kSize, kSize, pair_.reference,
                                 kSize, kSize, &before, &truth, error))
      << error;
  EXPECT_FALSE(Bytes(square).empty());
  EXPECT_EQ(Bytes(square), Bytes(general));
  ASSERT_EQ(1, WriteErrorPlotPng(square.c_str(), pair_.reference, kSize, &truth, &before, 10.0,
                                 error))
      << error;
  ASSERT_EQ(1, WriteErrorPlotPngOf(general.c_str(), pair_.reference, kSize, kSize, &truth,
                                   &before, 10.0, error))
      << error;
  EXPECT_EQ(Bytes(square), Bytes(general));
}

}  // namespace
