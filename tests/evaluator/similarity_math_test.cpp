// similarity_math_test.cpp -- the shared kernel arithmetic: node coordinates, 8-bit weights, clamped fetches and the reduction order.
#include "similarity_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "test_level.h"

namespace pairreg {
namespace {

namespace sm = simmath;

// Pixel 0 has its centre at 0.5 / 64 = 0.0078125 of a cell; the added 0.5 is the texel-centre
// offset that LinearTapAt takes off again. Each step is exact in binary, so plain equality is
// enough here.
TEST(NodeCoordinate, ColumnZeroIsTwo256thsPastNodeZero) {
  const float u = sm::NodeCoordinate(0, 64.0f);
  EXPECT_EQ(0.5078125f, u);
  const sm::LinearTap tap = sm::LinearTapAt(u, 17);
  EXPECT_EQ(0, tap.i0);
  EXPECT_EQ(1, tap.i1);
  EXPECT_EQ(2.0f / 256.0f, tap.weight);
  EXPECT_EQ(0.0078125f, tap.weight);
}

TEST(NodeCoordinate, NodeSitsAtMultiplesOfTheSpacing) {
  // Pixel 63's centre is 63.5 / 64 of the way to node 1, pixel 64's is
  // 0.5 / 64 past it.
  EXPECT_EQ(63.5f / 64.0f + 0.5f, sm::NodeCoordinate(63, 64.0f));
  // 64.5 / 64 + 0.5 = 1.5078125, less the half texel 1.0078125: node 1 with weight 2/256. With 3
  // nodes, i1 = 2 is the last one and is reached without clamping.
  const sm::LinearTap tap = sm::LinearTapAt(sm::NodeCoordinate(64, 64.0f), 3);
  EXPECT_EQ(1, tap.i0);
  EXPECT_EQ(2, tap.i1);
  EXPECT_EQ(2.0f / 256.0f, tap.weight);
}

TEST(QuantiseWeight, NearestMultipleOf256thTiesToEven) {
  struct Case {
    float alpha, expected;
  };
  // Ties need alphas that are exact halves of 1/256, as 0.5, 1.5 and 2.5 are. The last row scales
  // to just under 256 and rounds up, so a weight of 1.0 can occur although the fraction is below
  // 1.
  const Case kCases[] = {
      {0.0f, 0.0f},
      {1.0f / 256.0f, 1.0f / 256.0f},
      {0.49f / 256.0f, 0.0f},
      {0.51f / 256.0f, 1.0f / 256.0f},
      {0.5f / 256.0f, 0.0f},           // tie to even 0
      {1.5f / 256.0f, 2.0f / 256.0f},  // tie to even 2
      {2.5f / 256.0f, 2.0f / 256.0f},
      {0.3f, 77.0f / 256.0f},          // 76.8
      {255.4f / 256.0f, 255.0f / 256.0f},
      {255.5f / 256.0f, 1.0f},         // tie to even 256: the 9-bit weight 1.0
      {std::nextafter(1.0f, 0.0f), 1.0f},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.alpha);
    EXPECT_EQ(c.expected, sm::QuantiseWeight(c.alpha));
  }
}

TEST(FetchLinear, ClampsAtEveryEdgeAndReturnsEdgeTexelsExactly) {
  // 3 x 2 texels with values that do not survive (1 - w) * p + w * p.
  const float texels[6] = {0.1f, 0.7f, 1.3f, 2.9f, 3.3f, 5.1f};
  const sm::TexelPlane plane = {texels, 1, 3, 2};
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char *name;
    float u, v, expected;
  };
  // Past an edge both taps land on the same texel, so p + w * (q - p) adds zero and returns p
  // unchanged. For u = 2.9 the position is 2.4: columns 2 and 3, the latter clamped to 2.
  const Case kCases[] = {
      {"centre of texel 0", 0.5f, 0.5f, 0.1f},
      {"left of texel 0", 0.2f, 0.5f, 0.1f},
      {"far left above", -40.0f, -7.0f, 0.1f},
      {"right of last column", 2.9f, 0.5f, 1.3f},
      {"far right below", 1e9f, 1e9f, 5.1f},
      {"below the last row", 1.5f, 2.0f, 3.3f},
      {"NaN u reads column 0", kNaN, 1.5f, 2.9f},
      {"NaN v reads row 0", 2.5f, kNaN, 1.3f},
      {"infinite u", kInf, 0.5f, 1.3f},
      {"minus infinite v", 2.5f, -kInf, 1.3f},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(c.expected), Bits(sm::FetchLinear(plane, c.u, c.v)));
  }
}

TEST(FetchLinear, InteriorUsesQuantisedWeightsRowsFirst) {
  const float texels[4] = {10.0f, 20.0f, 40.0f, 80.0f};
  const sm::TexelPlane plane = {texels, 1, 2, 2};
  // x = 0.8 - 0.5 = 0.3 -> 77/256; y = 1.1 - 0.5 = 0.6 -> 154/256 (153.6).
  const float a = 77.0f / 256.0f, b = 154.0f / 256.0f;
  // top is 13.0078125 and bottom 52.03125, giving about 36.48; unquantised weights 0.3 and 0.6
  // would give 36.4. The bit comparison also fixes the order of the roundings.
  const float top = 10.0f + a * (20.0f - 10.0f);
  const float bottom = 40.0f + a * (80.0f - 40.0f);
  EXPECT_EQ(Bits(top + b * (bottom - top)),
            Bits(sm::FetchLinear(plane, 0.8f, 1.1f)));
}

TEST(FetchLinear, InterleavedComponentsWithPitchTwo) {
  const MeshNode nodes[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // Both planes view the same array, one float apart; pitch 2 steps over the other component. This
  // relies on a MeshNode being exactly two adjacent floats.
  const sm::TexelPlane x = {&nodes[0].x, 2, 2, 2};
  const sm::TexelPlane y = {&nodes[0].y, 2, 2, 2};
  EXPECT_EQ(0.25f, sm::FetchLinear(x, 0.75f, 1.0f));
  EXPECT_EQ(0.5f, sm::FetchLinear(y, 0.75f, 1.0f));
}

TEST(FetchPoint, ReadsTheTexelUnderTheCoordinateClamped) {
  const float texels[6] = {1, 2, 3, 4, 5, 6};
  const sm::TexelPlane plane = {texels, 1, 3, 2};
  EXPECT_EQ(1.0f, sm::FetchPoint(plane, 0.5f, 0.5f));
  // No half-texel shift here: v = 1.0 already belongs to row 1, and u = 2.99 still to column 2.
  EXPECT_EQ(6.0f, sm::FetchPoint(plane, 2.99f, 1.0f));
  EXPECT_EQ(3.0f, sm::FetchPoint(plane, 7.0f, -2.0f));
  EXPECT_EQ(4.0f, sm::FetchPoint(plane, -1.0f, 9.0f));
}

TEST(AccumulatePixel, FusesTheSquaredAndCrossTerms) {
  // a * a = 1 + 2^-11 + 2^-24 needs 25 bits: the fused sum keeps 2^-24
  // against the rounded product.
  const float a = 1.0f + 1.0f / 4096.0f;
  // The three product sums start at -1 to cancel the leading 1 of a * a, leaving 2^-11 + 2^-24
  // when fused and only 2^-11 when the product is rounded first.
  float sums[6] = {0, 0, -1.0f, 0, -1.0f, -1.0f};
  sm::AccumulatePixel(sums, 1.0f, a, a);
  const float fused = std::fma(a, a, -1.0f);
  // Guards the test itself: were both forms equal on this build, the checks below could not tell a
  // fused sum from a rounded one.
  EXPECT_NE(fused, a * a - 1.0f);
  EXPECT_EQ(fused, sums[sm::kAA]);
  EXPECT_EQ(fused, sums[sm::kBB]);
  EXPECT_EQ(fused, sums[sm::kAB]);
  EXPECT_EQ(1.0f, sums[sm::kN]);
  EXPECT_EQ(a, sums[sm::kA]);
}

// The block's reduction against 256 threads with their own registers and a
// warp in lockstep, on values whose sums depend on the order of additions.
TEST(ReduceBlockSequential, FollowsTheStridesAndTheLockstepWarp) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-12, 12);
  // Six planes of 256 floats: sum k of thread t sits at 256 * k + t.
  std::vector<float> sdata(sm::kSharedFloats);
  for (float &v : sdata) v = std::ldexp(mantissa(random), exponent(random));

  float running[256][6], shared[6][256];
  for (int t = 0; t < 256; ++t)
    for (int k = 0; k < 6; ++k) shared[k][t] = running[t][k] = sdata[256 * k + t];
  // Updating in place is sound because writes stay below the stride and reads start at it.
  // Afterwards threads 0 to 63 hold everything.
  for (int stride : {128, 64})
    for (int t = 0; t < stride; ++t)
      for (int k = 0; k < 6; ++k) shared[k][t] = running[t][k] += shared[k][t + stride];
  // All 32 lanes keep adding at every stride, so at stride 16 lane 16 reads slot 32, which lane 0
  // has already taken in. Only lane 0 ends with each thread counted once.
  for (int stride : {32, 16, 8, 4, 2, 1}) {
    float partner[32][6];
    for (int t = 0; t < 32; ++t)
      for (int k = 0; k < 6; ++k) partner[t][k] = shared[k][t + stride];
    for (int t = 0; t < 32; ++t)
      for (int k = 0; k < 6; ++k) shared[k][t] = running[t][k] += partner[t][k];
  }

  // The reduction overwrites its buffer, and sdata is still needed for the in-order sum below.
  std::vector<float> reduced = sdata;
  sm::ReduceBlockSequential(reduced.data());
  int orderMatters = 0;
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Bits(shared[k][0]), Bits(reduced[256 * k]));
    // The whole first warp, garbage lanes included, as the device leaves it.
    for (int t = 0; t < 32; ++t) EXPECT_EQ(Bits(shared[k][t]), Bits(reduced[256 * k + t]));
    float inOrder = 0.0f;
    for (int t = 0; t < 256; ++t) inOrder += sdata[256 * k + t];
    // Counts the sums where plain left-to-right addition gives other bits; with none, a reduction
    // in the wrong order could pass unnoticed.
    orderMatters += Bits(inOrder) != Bits(reduced[256 * k]);
  }
  EXPECT_GT(orderMatters, 0) << "the data do not tell reduction orders apart";
}

}  // namespace
}  // namespace pairreg
