// image_pyramid_test.cpp -- the top level of a pair and the float pyramid's values.
#include "image_pyramid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "search_fixtures.h"

namespace {

using pairreg::BuildImagePyramid;
using pairreg::FreeImagePyramid;
using pairreg::ImagePyramid;
using pairreg::TopLevelFor;

TEST(TopLevel, SmallestLevelNotBelowSixThatHoldsTheWidth) {
  struct Case {
    const char *name;
    int width;
    int level;
  };
  const Case kCases[] = {
      {"negative", -5, 6},      {"zero", 0, 6},          {"32", 32, 6},
      {"64", 64, 6},            {"65", 65, 7},           {"100", 100, 7},
      {"128", 128, 7},          {"1024", 1024, 10},      {"4096", 4096, 12},
      {"2^30", 1 << 30, 30},    {"2^30 + 1", (1 << 30) + 1, 30},
      {"INT_MAX", INT_MAX, 30},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.level, TopLevelFor(c.width));
  }
}

// Level k pixel (x, y) from level k - 1, in the one order of additions.
float ExpectedPixel(const std::vector<float> &below, int belowWidth, int x, int y) {
  const float a = below[2 * y * belowWidth + 2 * x + 1];
  const float b = below[2 * y * belowWidth + 2 * x];
  const float c = below[(2 * y + 1) * belowWidth + 2 * x];
  const float d = below[(2 * y + 1) * belowWidth + 2 * x + 1];
  return 0.25f * (((a + b) + c) + d);
}

TEST(ImagePyramid, LevelsHalveInTheFixedOrderOfAdditions) {
  // 1024 pixels a side reaches levels 9 and 10, where the sums no longer
  // fit a float exactly and the order of additions shows in the bits.
  const int side = 1024;
  const std::vector<unsigned char> pixels = pairreg_test::PatternImage(side);
  ImagePyramid pyramid;
  BuildImagePyramid(side, side, pixels.data(), 10, "image", &pyramid);
  ASSERT_EQ(10, pyramid.topLevel);

  std::vector<float> expected(pixels.begin(), pixels.end());
  int width = side;
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    if (k > 0) {
      std::vector<float> next(static_cast<size_t>(width / 2) * (width / 2));
      for (int y = 0; y < width / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
          next[y * (width / 2) + x] = ExpectedPixel(expected, width, x, y);
      expected.swap(next);
      width /= 2;
    }
    ASSERT_EQ(width, pyramid.width[k]);
    ASSERT_EQ(width, pyramid.height[k]);
    EXPECT_EQ(0, std::memcmp(expected.data(), pyramid.level[k], expected.size() * sizeof(float)));
  }
  EXPECT_EQ(1, pyramid.width[10]);
  FreeImagePyramid(&pyramid);
  EXPECT_EQ(nullptr, pyramid.level[0]);
}

TEST(ImagePyramid, LevelOneOfAKnownBlockIsItsMean) {
  std::vector<unsigned char> pixels(64 * 64, 0);
  pixels[0] = 1;
  pixels[1] = 2;
  pixels[64] = 3;
  pixels[65] = 6;
  ImagePyramid pyramid;
  BuildImagePyramid(64, 64, pixels.data(), 6, "image", &pyramid);
  EXPECT_EQ(3.0f, pyramid.level[1][0]);
  EXPECT_EQ(0.0f, pyramid.level[1][1]);
  EXPECT_EQ(12.0f / 4096.0f, pyramid.level[6][0]);
  FreeImagePyramid(&pyramid);
}

TEST(ImagePyramidDeathTest, WrongSizeEndsWithTheSizeMessage) {
  const std::vector<unsigned char> pixels(128 * 128, 0);
  ImagePyramid pyramid;
  EXPECT_DEATH(BuildImagePyramid(128, 64, pixels.data(), 7, "image", &pyramid),
               "Image size must be a power of 2 and must match other image size\\.\n");
}

TEST(ImagePyramidDeathTest, NullPixelsAreRefused) {
  ImagePyramid pyramid;
  EXPECT_DEATH(BuildImagePyramid(64, 64, nullptr, 6, "reference", &pyramid),
               "The reference pixels are missing \\(null pointer\\)");
}

}  // namespace
