// host_values_test.cpp -- the benchmark's host-side figures: the throughput line, the rounding to bytes, the 32-bit byte count.
#include <gtest/gtest.h>

#include <cstdint>

#include "host_buffers.h"
#include "throughput.h"

namespace {

using pairreg::rotbench::FloatImageBytes;
using pairreg::rotbench::RoundHalfUpToByte;
using pairreg::rotbench::ThroughputLine;

TEST(Throughput, PrintsMegapixelsPerSecondWithTwoDecimals) {
  const struct {
    int width, height;
    float elapsed;
    const char *line;
  } kCases[] = {
      {8, 8, 2.0f, "0.03 Mpixels/sec\n"},  // 64 / 0.002 s = 32000 pixels/s
      {1024, 1024, 1.0f, "1048.58 Mpixels/sec\n"},
      {4096, 4096, 10.0f, "1677.72 Mpixels/sec\n"},
  };
  // Elapsed times are in milliseconds and mega means 10^6, not 2^20: 1024 x 1024 pixels in 1 ms
  // are 1048576000 pixels/s, printed as 1048.58.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.line, ThroughputLine(c.width, c.height, c.elapsed));
  }
}

// The comparison is exact because floats near 333333 lie 1/32 apart: the two values are
// neighbours, and any tolerance would hide a step done in double.
TEST(Throughput, DividesInSinglePrecision) {
  // Each step rounded to float gives 333333.3125; the exact quotient
  // 333333.33... would round to the float 333333.34375.
  EXPECT_EQ(333333.3125f, pairreg::rotbench::PixelsPerSecond(10, 10, 0.3f));
}

TEST(RoundHalfUpToByte, RoundsHalvesUpAndKeepsTheLowEightBits) {
  const struct {
    float value;
    int byte;
  } kCases[] = {
      {0.0f, 0},     {0.49999997f, 0}, {0.5f, 1},     {1.5f, 2},     {2.5f, 3},
      {127.5f, 128}, {254.5f, 255},    {255.0f, 255}, {255.49f, 255}, {255.5f, 0},
      {-0.5f, 0},    {-0.75f, 255},    {511.0f, 255}, {1e30f, 0},
  };
  // 0.49999997f plus 0.5f rounds to 1 in single precision, so the expected 0 rules out a float
  // sum. 255.5 rounds to 256, whose low byte is 0; -0.75 goes to -1, whose low byte is 255.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.byte, RoundHalfUpToByte(c.value));
  }
}

TEST(FloatImageBytes, RefusesCountsBeyond32Bits) {
  const struct {
    int width, height;
    bool fits;
    std::uint32_t bytes;
  } kCases[] = {
      {0, 0, true, 0},
      {1, 1, true, 4},
      {12, 10, true, 480},
      {32767, 32768, true, 4294836224u},
      {16383, 65536, true, 4294705152u},
      {32768, 32768, false, 0},  // exactly 2^32
      {65536, 16384, false, 0},
      {46341, 46341, false, 0},
      {-1, 8, false, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // A refusal must leave the output untouched. The odd start value cannot be mistaken for a byte
    // count, which is a multiple of 4. 46341 x 46341 floats would wrap to a plausible 18532 bytes.
    std::uint32_t bytes = 12345;
    EXPECT_EQ(c.fits, FloatImageBytes(c.width, c.height, &bytes));
    EXPECT_EQ(c.fits ? c.bytes : 12345u, bytes);
  }
}

}  // namespace
