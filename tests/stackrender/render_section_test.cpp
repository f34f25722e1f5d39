// render_section_test.cpp -- RenderSection: known translations and turns land where they should, at full and half scale; refusals.
#include <gtest/gtest.h>
#include <pairreg/picfile.h>
#include <pairreg/stackrender.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

using pairreg::GrayImage;
using pairreg_test::TempDir;

// Neither side is a multiple of the 16-pixel node spacing that level 4 gives (1 << 4), so the mesh
// has to reach past the section's right and bottom edges.
constexpr int kWidth = 200, kHeight = 150, kLevel = 4;
// The odd width makes the half-scale size round up, 261 to 131. The frame also has room around a
// section shifted by (37, 21), which ends at 237 x 171, so the fill is tested on all four sides.
constexpr int kFrameWidth = 261, kFrameHeight = 220;

// Smooth enough that a 2 x 2 block mean and a sample at its centre agree,
// and never 0, so that the render's fill stands apart from the section.
GrayImage Section() {
  GrayImage image{kWidth, kHeight, {}};
  // The wave spans 70 to 190 and the ramp adds from -29.8 to 39.8, so values stay between about 40
  // and 230 and the cast to a byte never wraps.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      image.pixels.push_back(static_cast<unsigned char>(
          std::lround(130 + 60 * std::sin(x / 9.0) * std::cos(y / 7.0) + 0.2 * (x - y))));
  return image;
}

// A map sending section point p to R(angle) (p - centre) + centre + shift.
struct Motion {
  double angle, shiftX, shiftY;
};

// Nodes hold absolute target positions in units of the node spacing, row by row. With no motion
// node (i, j) holds (i, j); a shift of 37 pixels adds 37 / 16 = 2.3125 to its x.
std::vector<MapElement> MapNodes(const Motion &motion, int columns, int rows) {
  const double spacing = 1 << kLevel, cx = kWidth / 2.0, cy = kHeight / 2.0;
  const double c = std::cos(motion.angle), s = std::sin(motion.angle);
  std::vector<MapElement> nodes;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      // Positions are taken relative to the section's centre (100, 75) so that the turn is about
      // it; cx and cy are added back after the rotation.
      const double x = i * spacing - cx, y = j * spacing - cy;
      nodes.push_back({static_cast<float>((c * x - s * y + cx + motion.shiftX) / spacing),
                       static_cast<float>((s * x + c * y + cy + motion.shiftY) / spacing), 1.0f});
    }
  return nodes;
}

class RenderSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char error[4096] = "";
    ASSERT_EQ(1, WriteImage(path_.c_str(), section_.pixels.data(), kWidth, kHeight, 0, error))
        << error;
  }

  // Renders through a map of the motion, and warps the section through
  // the same map directly for comparison.
  void Render(const Motion &motion, int scale, GrayImage *rendered, GrayImage *warped) {
    // The nodes are kept in the fixture because the map is built on their address: nodes_ must not
    // be resized while a map made from it is in use.
    nodes_ = MapNodes(motion, columns_, rows_);
    const MapGrid map{nodes_.data(), kLevel, columns_, rows_, 0, 0};
    ASSERT_EQ("",
              pairreg::RenderSection(path_, {}, map, kFrameWidth, kFrameHeight, scale, rendered));
    *warped = GrayImage{kFrameWidth, kFrameHeight,
                        std::vector<unsigned char>(kFrameWidth * kFrameHeight)};
    // The warp is given no scale, so `warped` has the full frame size even when `rendered` is
    // reduced. The half-scale test relies on this to get its full-size reference.
    char error[4096] = "";
    ASSERT_EQ(1, WarpImage(section_.pixels.data(), kWidth, kHeight, &map, kFrameWidth, kFrameHeight,
                           0, warped->pixels.data(), error))
        << error;
  }

  // Members are initialised in this order, and path_ calls dir_.File, so dir_ has to stay ahead of
  // it.
  TempDir dir_;
  std::string path_ = dir_.File("section.pgm");
  GrayImage section_ = Section();
  // Rounding up and adding the closing node gives 14 columns reaching pixel 208 and 11 rows
  // reaching 160, enough to cover all of 200 x 150.
  const int columns_ = (kWidth + 15) / 16 + 1, rows_ = (kHeight + 15) / 16 + 1;
  std::vector<MapElement> nodes_;
};

int At(const GrayImage &image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

TEST_F(RenderSectionTest, WholeShiftPutsEveryPixelThatFarAway) {
  GrayImage rendered, warped;
  Render({0.0, 37, 21}, 0, &rendered, &warped);
  ASSERT_EQ(kFrameWidth, rendered.width);
  ASSERT_EQ(kFrameHeight, rendered.height);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      // Works backwards from the frame: pixel (37, 21) must show the section's (0, 0), and a frame
      // pixel whose source falls outside the section must hold the fill, 0.
      const int sx = x - 37, sy = y - 21;
      const bool inside = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight;
      ASSERT_EQ(inside ? At(section_, sx, sy) : 0, At(rendered, x, y)) << x << ", " << y;
    }
}

TEST_F(RenderSectionTest, FullScaleRenderIsTheSectionWarpedThroughItsMap) {
  // The second motion adds a fractional shift to its turn, so sampling between pixels is compared
  // too. Equality is byte for byte, with no tolerance.
  for (const Motion &motion : {Motion{0.2, 30, 40}, Motion{-0.05, 10.5, 3.25}}) {
    SCOPED_TRACE(motion.angle);
    GrayImage rendered, warped;
    Render(motion, 0, &rendered, &warped);
    EXPECT_EQ(warped.pixels, rendered.pixels);
  }
}

// Each pixel of the half-scale render against the mean of its 2 x 2 block
// of the full-scale one, where both lie well inside the section.
TEST_F(RenderSectionTest, HalfScaleRenderIsTheFullRenderReduced) {
  GrayImage rendered, full;
  Render({0.2, 30, 40}, 1, &rendered, &full);
  ASSERT_EQ((kFrameWidth + 1) / 2, rendered.width);
  ASSERT_EQ(kFrameHeight / 2, rendered.height);
  double difference = 0;
  int compared = 0;
  // Leaving out the outermost pixels keeps 2 * x - 2 and 2 * y - 2 from going negative in the
  // window below.
  for (int y = 1; y + 1 < rendered.height; ++y)
    for (int x = 1; x + 1 < rendered.width; ++x) {
      int block = 0, inside = 0;
      // The window is the 2 x 2 block with two more pixels on every side, 6 x 6 in all.
      for (int dy = -2; dy <= 3; ++dy)
        for (int dx = -2; dx <= 3; ++dx) {
          const int fx = 2 * x + dx, fy = 2 * y + dy;
          // The bounds are tested before At reads: at x = 129 the window reaches column 261, one
          // past the last. A nonzero value marks section, since the section itself never holds 0.
          inside += fx < kFrameWidth && fy < kFrameHeight && At(full, fx, fy) != 0;
          if (dx >= 0 && dx < 2 && dy >= 0 && dy < 2) block += At(full, fx, fy);
        }
      // All 36 window pixels must show section; otherwise fill mixed in near the border would
      // count as a difference.
      if (inside < 36) continue;
      difference += std::abs(block / 4.0 - At(rendered, x, y));
      ++compared;
    }
  // Keeps the mean from passing on a handful of pixels, or dividing by zero, should the render
  // come out mostly empty.
  ASSERT_GT(compared, 4000);
  EXPECT_LT(difference / compared, 1.0);
}

TEST_F(RenderSectionTest, RefusesWhatItCannotRenderInOneLineNamingTheSection) {
  nodes_ = MapNodes({0, 0, 0}, columns_, rows_);
  const MapGrid map{nodes_.data(), kLevel, columns_, rows_, 0, 0};
  const MapGrid oneNode{nodes_.data(), kLevel, 1, 1, 0, 0};
  struct Case {
    std::string path;
    const MapGrid *map;
    int frameWidth, scale;
    const char *says;
  };
  const std::string missing = dir_.File("missing.pgm");
  const Case cases[] = {
      {path_, &map, kFrameWidth, kLevel + 1, "above its map's level 4"},
      {path_, &map, kFrameWidth, -1, "scale -1"},
      {path_, &map, 0, 0, "frame of 0 x 220"},
      {path_, &oneNode, kFrameWidth, 0, "2 x 2 nodes"},
      {missing, &map, kFrameWidth, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.says);
    // A 1 x 1 image holding 7 serves as a marker: a refusal must leave the caller's output as it
    // was.
    GrayImage out{1, 1, {7}};
    const std::string why =
        pairreg::RenderSection(c.path, {}, *c.map, c.frameWidth, kFrameHeight, c.scale, &out);
    EXPECT_NE(std::string::npos, why.find(c.path)) << why;
    EXPECT_NE(std::string::npos, why.find(c.says)) << why;
    EXPECT_EQ(std::string::npos, why.find('\n')) << why;
    EXPECT_EQ(std::vector<unsigned char>{7}, out.pixels);
  }
}

}  // namespace
