// image_pyramid_test.cpp -- the top level of a pair and the float pyramid's values, plain and under a mask.
#include "image_pyramid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "search_fixtures.h"

namespace {

using pairreg::BuildImagePyramid;
using pairreg::BuildMaskedImagePyramid;
using pairreg::FreeImagePyramid;
using pairreg::ImagePyramid;
using pairreg::TopLevelFor;

// Checks how an image side is turned into a top level and how the float pyramid is filled below
// it. Each pyramid test builds from byte pixels, compares levels with values computed here, and
// releases the pyramid with FreeImagePyramid. Under a mask a second pyramid carries the weights,
// and every coarser pixel is the weighted mean of its block. The death tests cover input that ends
// the process.
TEST(TopLevel, SmallestLevelNotBelowSixThatHoldsTheWidth) {
  struct Case {
    const char *name;
    int width;
    int level;
  };
  // 64 still fits level 6, while 65 needs 7. Above 2^30 the answer stays 30, because 2^31 does not
  // fit an int.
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
  // The sum starts at the upper right pixel, then takes upper left, lower left and lower right.
  // Float addition is not associative, so another order can change the last bit.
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

  // Level 0 holds the byte values as floats, without scaling.
  std::vector<float> expected(pixels.begin(), pixels.end());
  int width = side;
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    if (k > 0) {
      std::vector<float> next(static_cast<size_t>(width / 2) * (width / 2));
      for (int y = 0; y < width / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
          next[y * (width / 2) + x] = ExpectedPixel(expected, width, x, y);
      // The level just computed becomes the source of the next one, so width must be halved only
      // after it has been used for indexing.
      expected.swap(next);
      width /= 2;
    }
    ASSERT_EQ(width, pyramid.width[k]);
    ASSERT_EQ(width, pyramid.height[k]);
    // Compares bits, so even a rounding difference fails.
    EXPECT_EQ(0, std::memcmp(expected.data(), pyramid.level[k], expected.size() * sizeof(float)));
  }
  EXPECT_EQ(1, pyramid.width[10]);
  FreeImagePyramid(&pyramid);
  EXPECT_EQ(nullptr, pyramid.level[0]);
}

TEST(ImagePyramid, LevelOneOfAKnownBlockIsItsMean) {
  // Indices 64 and 65 start the second row, so the four values form one block with mean 12 / 4 =
  // 3. The single pixel of level 6 averages all 4096 pixels. Divisions by powers of two are exact
  // here, which permits EXPECT_EQ.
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

TEST(MaskedImagePyramid, FullMaskGivesThePlainLevelsAndUnitWeights) {
  const int side = 1024;
  const std::vector<unsigned char> pixels = pairreg_test::PatternImage(side);
  const std::vector<unsigned char> mask(static_cast<size_t>(side) * side, 255);
  ImagePyramid plain, masked, weights;
  BuildImagePyramid(side, side, pixels.data(), 10, "image", &plain);
  BuildMaskedImagePyramid(side, side, pixels.data(), mask.data(), 10, "image", &masked, &weights);
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    const size_t count = static_cast<size_t>(plain.width[k]) * plain.height[k];
    ASSERT_EQ(plain.width[k], masked.width[k]);
    ASSERT_EQ(plain.width[k], weights.width[k]);
    // Weights of 1 must not alter the arithmetic, or the masked levels would differ from the plain
    // ones in their last bits.
    EXPECT_EQ(0, std::memcmp(plain.level[k], masked.level[k], count * sizeof(float)));
    EXPECT_EQ(std::vector<float>(count, 1.0f),
              std::vector<float>(weights.level[k], weights.level[k] + count));
  }
  FreeImagePyramid(&plain);
  FreeImagePyramid(&masked);
  FreeImagePyramid(&weights);
}

TEST(MaskedImagePyramid, UnusablePixelsNeverReachACoarserLevel) {
  // Block (0, 0) of level 0: values 10, 20 / 30, 200 with the 200 masked;
  // block (1, 0): 40, 80 / 0, 0 weighing 255, 51 / 0, 0; the rest of the
  // image is masked garbage.
  std::vector<unsigned char> pixels(64 * 64, 250), mask(64 * 64, 0);
  // Four indices for each block, row by row: 64 and 65 lie below 0 and 1, 66 and 67 below 2 and 3.
  const int at[8] = {0, 1, 64, 65, 2, 3, 66, 67};
  const unsigned char value[8] = {10, 20, 30, 200, 40, 80, 0, 0};
  const unsigned char weight[8] = {255, 255, 255, 0, 255, 51, 0, 0};
  for (int i = 0; i < 8; ++i) {
    pixels[at[i]] = value[i];
    mask[at[i]] = weight[i];
  }
  ImagePyramid pyramid, weights;
  BuildMaskedImagePyramid(64, 64, pixels.data(), mask.data(), 6, "image", &pyramid, &weights);
  // A mask byte becomes its share of 255: 51 / 255 = 0.2.
  EXPECT_EQ(0.2f, weights.level[0][at[5]]);
  // The masked 200 drops out: (10 + 20 + 30) / 3 = 20, with weight 3 / 4.
  EXPECT_FLOAT_EQ(20.0f, pyramid.level[1][0]);
  EXPECT_EQ(0.75f, weights.level[1][0]);
  // The weighted sum is 40 + 16 = 56 over a weight of 1.2, about 46.67. The block's own weight is
  // 1.2 / 4 = 0.3.
  EXPECT_FLOAT_EQ((40.0f + 80.0f * 0.2f) / 1.2f, pyramid.level[1][1]);
  EXPECT_FLOAT_EQ(0.3f, weights.level[1][1]);
  // A block with no usable pixel is 0, whatever lies under its mask.
  EXPECT_EQ(0.0f, pyramid.level[1][2]);
  EXPECT_EQ(0.0f, weights.level[1][2]);
  // Two levels up only the two blocks count, each by its weight.
  EXPECT_FLOAT_EQ((20.0f * 0.75f + 56.0f / 1.2f * 0.3f) / 1.05f, pyramid.level[2][0]);
  // The weights 0.75 and 0.3 add up to 1.05, and the two empty blocks still count in the division
  // by 4.
  EXPECT_FLOAT_EQ(1.05f / 4.0f, weights.level[2][0]);
  FreeImagePyramid(&pyramid);
  FreeImagePyramid(&weights);
}

TEST(ImagePyramidDeathTest, WrongSizeEndsWithTheSizeMessage) {
  const std::vector<unsigned char> pixels(128 * 128, 0);
  ImagePyramid pyramid;
  // Both sides are powers of two, so it is the mismatch that is refused. The call runs in a child
  // process, which leaves nothing to free here.
  EXPECT_DEATH(BuildImagePyramid(128, 64, pixels.data(), 7, "image", &pyramid),
               "Image size must be a power of 2 and must match other image size\\.\n");
}

TEST(ImagePyramidDeathTest, NullPixelsAreRefused) {
  ImagePyramid pyramid;
  // The name argument appears in the message and tells which image was missing.
  EXPECT_DEATH(BuildImagePyramid(64, 64, nullptr, 6, "reference", &pyramid),
               "The reference pixels are missing \\(null pointer\\)");
}

}  // namespace
