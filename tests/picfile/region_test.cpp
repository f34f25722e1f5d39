// region_test.cpp -- the region step: whole-image shortcut, clipping at left and top, zero padding, and refused bounds.
#include <gtest/gtest.h>

#include <pairreg/picfile.h>

#include <climits>
#include <string>

#include "image_fixtures.h"
#include "region.h"
#include "temp_dir.h"

namespace {

using picfile_test::PatternImage;
using picfile_test::PatternPixel;
using picfile_test::PgmBytes;
using picfile_test::ReadRegion;

// Tests the region step on three levels: the test for the whole picture, the resolving of bounds,
// and complete reads from a PGM file. Bounds are inclusive. A negative lower bound means 0 and a
// negative upper bound means the last column or row, while an upper bound past the picture is kept
// and its area filled with zeros. The last test checks that refusals reach the caller through the
// full read.
TEST(RegionShortcut, WholePictureTest) {
  struct Case { int xmin, xmax, ymin, ymax; bool whole; };
  // Any negative bound counts as the picture's own edge, so -5..99 by 0..-3 is whole. An upper
  // bound of 100 is one past the last index and needs padding, so it is not.
  const Case cases[] = {
      {-1, -1, -1, -1, true}, {0, 99, 0, 99, true},   {-5, 99, 0, -3, true},
      {0, 98, 0, 99, false},  {1, -1, -1, -1, false}, {-1, -1, -1, 100, false},
      {-1, 100, -1, -1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.xmin) + "," + std::to_string(c.xmax) + "," +
                 std::to_string(c.ymin) + "," + std::to_string(c.ymax));
    EXPECT_EQ(c.whole, picfile::IsWholePicture(100, 100, c.xmin, c.xmax, c.ymin, c.ymax));
  }
}

TEST(RegionBounds, ResolvesAndRefuses) {
  struct Case { int xmin, xmax, ymin, ymax; int ok, x0, x1, y0, y1; std::string message; };
  // An upper bound of -1 becomes 99 before the check for emptiness, which is why 150..-1 is
  // reported as 150..99. The range 0..INT_MAX is 2147483648 wide, one more than an int holds.
  // Sides of 65536 fit an int, but their product does not.
  const Case cases[] = {
      {-7, 9, -7, 9, 1, 0, 9, 0, 9, ""},
      {95, 104, 0, 0, 1, 95, 104, 0, 0, ""},
      {10, -1, 20, -1, 1, 10, 99, 20, 99, ""},
      {10, 5, 0, 0, 0, 0, 0, 0, 0,
       "Requested image subregion (x 10..5, y 0..0) of f.pgm is empty\n"},
      {0, 0, 150, -1, 0, 0, 0, 0, 0,
       "Requested image subregion (x 0..0, y 150..99) of f.pgm is empty\n"},
      {0, INT_MAX, 0, 0, 0, 0, 0, 0, 0,
       "Requested image subregion (2147483648 x 1) of f.pgm is too large\n"},
      {0, 65535, 0, 65535, 0, 0, 0, 0, 0,
       "Requested image subregion (65536 x 65536) of f.pgm is too large\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.xmin) + "," + std::to_string(c.xmax) + "," +
                 std::to_string(c.ymin) + "," + std::to_string(c.ymax));
    picfile::Region region{};
    char error[4096] = "";
    EXPECT_EQ(c.ok, picfile::ResolveRegion(100, 100, c.xmin, c.xmax, c.ymin, c.ymax,
                                           "image", "f.pgm", region, error));
    EXPECT_EQ(c.message, error);
    // After a refusal only the message is checked, and nothing is expected of the region's fields.
    if (c.ok) {
      EXPECT_EQ(c.x0, region.x0);
      EXPECT_EQ(c.x1, region.x1);
      EXPECT_EQ(c.y0, region.y0);
      EXPECT_EQ(c.y1, region.y1);
      // Both ends belong to the region, so 95..104 is 10 wide.
      EXPECT_EQ(c.x1 - c.x0 + 1, region.width);
      EXPECT_EQ(c.y1 - c.y0 + 1, region.height);
      EXPECT_EQ(region.width * region.height, region.pixels);
    }
  }
}

// Pixel (x, y) of the pattern, or 0 outside the 100 x 100 picture.
unsigned char Expected(int x, int y) {
  // Only the upper limits are tested, because the callers pass no negative coordinates: the
  // expected corners are already clipped to 0.
  return x < 100 && y < 100 ? PatternPixel(x, y) : 0;
}

TEST(ImageRegion, ClipsPadsAndCopies) {
  pairreg_test::TempDir dir;
  const std::string path = dir.Write("pic.pgm", PgmBytes(100, 100, PatternImage(100, 100)));
  // The first four numbers are the requested bounds. x0 and y0 give the picture position expected
  // at the result's first pixel, and w and h the expected size: -7..9 starts at 0 and is 10 wide.
  struct Case { const char *name; int xmin, xmax, ymin, ymax; int x0, y0, w, h; };
  const Case cases[] = {
      {"whole by -1", -1, -1, -1, -1, 0, 0, 100, 100},
      {"whole by bounds", 0, 99, 0, 99, 0, 0, 100, 100},
      {"negative lower bounds clip to the corner", -7, 9, -7, 9, 0, 0, 10, 10},
      {"past the right edge", 95, 104, 0, 0, 95, 0, 10, 1},
      {"below the bottom", 0, 9, 100, 101, 0, 100, 10, 2},
      {"right of the picture", 120, 124, 3, 4, 120, 3, 5, 2},
      {"inner block", 17, 41, 60, 63, 17, 60, 25, 4},
      {"to the last column", 90, -1, 98, -1, 90, 98, 10, 2},
      {"past both edges", 98, 101, 97, 102, 98, 97, 4, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = ReadRegion(path, c.xmin, c.xmax, c.ymin, c.ymax);
    ASSERT_EQ(1, result.ok) << result.error;
    // The size has to be right before the loops run, since they index the pixels with the expected
    // width and height.
    ASSERT_EQ(c.w, result.width);
    ASSERT_EQ(c.h, result.height);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        // Rows of the result follow each other at the region's width, not at the picture's width
        // of 100.
        ASSERT_EQ(Expected(c.x0 + x, c.y0 + y),
                  static_cast<unsigned char>(result.pixels[y * c.w + x]))
            << "at " << x << "," << y;
      }
    }
  }
}

TEST(ImageRegion, PaddingAtRightEdgeIsZero) {
  pairreg_test::TempDir dir;
  const std::string path = dir.Write("pic.pgm", PgmBytes(100, 100, PatternImage(100, 100)));
  const auto result = ReadRegion(path, 95, 104, 0, 0);
  ASSERT_EQ(1, result.ok);
  // Columns 95 to 99 come from the picture, and columns 100 to 104 are the five zeros after them.
  EXPECT_EQ(std::string(5, '\0'), result.pixels.substr(5));
  // Rows 100 and 101 lie entirely below the picture, so all 10 x 2 pixels are zero and the read
  // still succeeds.
  EXPECT_EQ(std::string(20, '\0'), ReadRegion(path, 0, 9, 100, 101).pixels);
}

TEST(ImageRegion, RefusedBoundsQuoteTheCallersName) {
  pairreg_test::TempDir dir;
  dir.Write("pic.pgm", PgmBytes(100, 100, PatternImage(100, 100)));
  // The name has no extension, so the read goes through the basename search. The messages must
  // quote this name, not the pic.pgm that was found.
  const std::string base = dir.File("pic");
  const auto empty = ReadRegion(base, 50, 40, 0, 0);
  EXPECT_EQ(0, empty.ok);
  EXPECT_EQ("Requested image subregion (x 50..40, y 0..0) of " + base + " is empty\n",
            empty.error);
  // Each side is 2147483648, so the sizes in the message have to be worked out in a type wider
  // than a 32-bit int.
  const auto huge = ReadRegion(base, 0, INT_MAX, 0, INT_MAX);
  EXPECT_EQ("Requested image subregion (2147483648 x 2147483648) of " + base +
                " is too large\n",
            huge.error);
}

}  // namespace
