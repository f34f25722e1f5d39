// error_plot_test.cpp -- WriteErrorPlotPng read back: the dimmed image, and arrows whose length and colour follow the error.
#include <pairreg/pictures.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo_pair_test.h"
#include "png_reading.h"

namespace {

using pairreg_test::DemoPairTest;
using pairreg_test::Pixel;
using pairreg_test::PngPicture;
using pairreg_test::ReadPng;

class ErrorPlotTest : public DemoPairTest {
 protected:
  MapGrid Truth() const {
    return {pair_.truth, pair_.truthLevel, pair_.truthWidth, pair_.truthHeight, 0, 0};
  }

  // The plot of the truth against itself moved `errorX` pixels to the right.
  PngPicture Plot(double errorX, double arrowScale) {
    std::vector<MapElement> moved(pair_.truth, pair_.truth + pair_.truthWidth * pair_.truthHeight);
    for (MapElement &node : moved) node.x += static_cast<float>(errorX / 64);
    const MapGrid truth = Truth();
    const MapGrid map{moved.data(), pair_.truthLevel, pair_.truthWidth, pair_.truthHeight, 0, 0};
    char error[4096] = "";
    const std::string path = dir_.File("plot.png");
    EXPECT_EQ(1, WriteErrorPlotPng(path.c_str(), pair_.image, kSize, &truth, &map, arrowScale,
                                   error))
        << error;
    return ReadPng(path);
  }

  // Where node (i, j) of the truth lies in the reference, in pixels.
  double TrueX(int i, int j) const { return pair_.truth[j * pair_.truthWidth + i].x * 64; }
  double TrueY(int i, int j) const { return pair_.truth[j * pair_.truthWidth + i].y * 64; }
};

TEST_F(ErrorPlotTest, ExactMapLeavesTheDimmedImageWithGreenMarksAtTheNodes) {
  const PngPicture picture = Plot(0.0, 10.0);
  ASSERT_TRUE(picture.read);
  EXPECT_EQ(kSize, picture.width);
  EXPECT_EQ(kSize, picture.height);
  EXPECT_EQ(static_cast<png_uint_32>(PNG_FORMAT_RGB), picture.storedFormat);
  int marks = 0, notDimmed = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      bool nearNode = false;
      for (int j = 0; j < pair_.truthHeight; ++j)
        for (int i = 0; i < pair_.truthWidth; ++i)
          nearNode |= std::hypot(x - TrueX(i, j), y - TrueY(i, j)) < 3.0;
      const Pixel p = picture.At(x, y);
      const int dimmed = pair_.image[y * kSize + x] / 2;
      if (!nearNode) notDimmed += !(p == Pixel{dimmed, dimmed, dimmed});
      marks += p == Pixel{0, 255, 0};
    }
  EXPECT_EQ(0, notDimmed);
  // A 3 x 3 mark at each of the nodes inside the picture.
  EXPECT_GE(marks, 9 * (pair_.truthWidth - 2) * (pair_.truthHeight - 2));
  EXPECT_EQ((Pixel{0, 255, 0}), picture.At(std::lround(TrueX(2, 2)), std::lround(TrueY(2, 2))));
}

TEST_F(ErrorPlotTest, ArrowsPointToTheMappedPositionScaledAndColouredByTheError) {
  struct Case { double errorX, scale; Pixel colour; };
  const Case cases[] = {
      {0.25, 40.0, {128, 255, 0}},  // a quarter pixel: between green and yellow
      {0.5, 20.0, {255, 255, 0}},
      {2.0, 5.0, {255, 0, 0}},      // a pixel or more is red
      {-3.0, 4.0, {255, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.errorX);
    const PngPicture picture = Plot(c.errorX, c.scale);
    ASSERT_TRUE(picture.read);
    const double length = c.errorX * c.scale;  // 10 or -12 pixels
    for (int node : {1, 2, 3}) {
      const double x = TrueX(node, node), y = TrueY(node, node);
      const int row = static_cast<int>(std::lround(y));
      EXPECT_EQ(c.colour, picture.At(std::lround(x + 0.6 * length), row));
      EXPECT_EQ(c.colour, picture.At(std::lround(x + length), row));
      // Nothing points the other way.
      EXPECT_FALSE(picture.At(std::lround(x - 0.6 * length), row) == c.colour);
    }
  }
}

}  // namespace
