// wrapped_row_test.cpp -- the AVX2 row of the emulated kernel returns exactly what the emulated texture unit's fetch returns, edge coordinates included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "devrt.h"
#include "devrt_emulation.h"
#include "rotation_model.h"
#include "wrapped_row.h"

namespace {

namespace devrt = pairreg::devrt;
namespace rotation = pairreg::rotation;

// Feeds the vectorised row hand-picked and random column terms and compares each value it produces
// with a single fetch through the emulated texture unit. Both sides start from the same texels:
// the row reads them from host memory, the fetch from a bound array. Comparison goes through the
// raw bits of each float, because == would call a NaN different from itself and 0.0 equal to -0.0.
// Each case sets up its own array and texture and ends with a device reset.
std::uint32_t Bits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Column halves that put the coordinates where fetches go wrong: on texel
// edges and centres, a rounding below 1 and above 0, far away, not finite;
// then plain random ones.
std::vector<float> EdgeColumnTerms(int size, int count, unsigned seed) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> terms = {
      -0.5f, 0.0f, 0.5f, -0.5f - 1e-8f, 0.5f - 1e-8f, std::nextafter(0.5f, 0.0f),
      std::nextafter(-0.5f, 0.0f), 1e30f, -1e30f, 12345.678f, inf, -inf,
      std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
      1.0f / size - 0.5f, 0.5f / size - 0.5f, 0.5f / size + 1.0f / 512 / size - 0.5f};
  // The seed is fixed per call, so reruns with the same library repeat the terms. The caller
  // passes 1 and 2, which keeps the cosine and sine tails from being identical.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> spread(-3.0f, 3.0f);
  while (static_cast<int>(terms.size()) < count) terms.push_back(spread(random));
  // Matters when count is below the 17 fixed terms, which would then be cut. The smallest count
  // used is 24, leaving room for all of them and 7 random ones.
  terms.resize(count);
  return terms;
}

TEST(TransformRowAvx2, MatchesTheEmulatedFetchBitForBit) {
  // Running AVX2 instructions on a CPU without them would kill the whole test program, so the
  // check has to precede the first call.
  if (!pairreg::TransformRowAvx2Supported()) GTEST_SKIP() << "this CPU has no AVX2";
  // Counts are independent of image width, since the terms come in as arrays. 203 and 101 are not
  // multiples of eight and leave 3 and 5 columns over; in the last case -1e20 swamps every
  // ordinary column term.
  const struct {
    int width, height, count;
    rotation::AxisTerms row;
  } kCases[] = {
      {1, 1, 24, {0.0f, 0.0f}},        {3, 5, 40, {0.1f, -0.2f}},
      {16, 8, 64, {-0.25f, 0.375f}},   {1000, 7, 203, {0.3f, 2.5f}},
      {7, 1000, 101, {-1e20f, 1e-3f}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const rotbench_test::Gray image = rotbench_test::VariedImage(c.width, c.height);
    const std::vector<float> texels(image.pixels.begin(), image.pixels.end());
    devrt::emu::ResetControls();
    devrt::ChannelDesc desc;
    devrt::CreateChannelDesc(&desc, 32, 0, 0, 0, devrt::kChannelFloat);
    devrt::Array array = nullptr;
    ASSERT_EQ(0, devrt::MallocArray(&array, &desc, c.width, c.height));
    ASSERT_EQ(0, devrt::MemcpyToArray(array, 0, 0, texels.data(), texels.size() * sizeof(float)));
    devrt::Texture tex("tex");
    tex.addressMode[0] = tex.addressMode[1] = devrt::kAddressWrap;
    tex.filterMode = devrt::kFilterLinear;
    tex.normalized = 1;
    ASSERT_EQ(0, devrt::BindTextureToArray(&tex, array, &desc));
    devrt::emu::ArrayView view;
    ASSERT_TRUE(devrt::emu::ViewArray(array, &view));

    const std::vector<float> columnCos = EdgeColumnTerms(c.width, c.count, 1);
    const std::vector<float> columnSin = EdgeColumnTerms(c.height, c.count, 2);
    std::vector<float> out(c.count, -1.0f);
    const int done = pairreg::TransformRowAvx2({texels.data(), c.width, c.height}, columnCos.data(),
                                               columnSin.data(), c.row, c.count, out.data());
    // Integer division rounds down to whole groups of eight: 203 / 8 * 8 = 200. The columns from
    // there on are the caller's to finish, and must still hold the -1 they were filled with.
    EXPECT_EQ(c.count / 8 * 8, done);
    for (int x = 0; x < c.count; ++x) {
      if (x >= done) {
        EXPECT_EQ(-1.0f, out[x]) << "column " << x << " is past the groups of eight";
        continue;
      }
      const rotation::TexCoord t =
          rotation::SourceCoordinate({columnCos[x], columnSin[x]}, c.row);
      const float expected = devrt::emu::Fetch(tex, view, t.tu, t.tv).x;
      EXPECT_EQ(Bits(expected), Bits(out[x]))
          << "column " << x << " at (" << t.tu << ", " << t.tv << "): " << expected << " vs "
          << out[x];
    }
    devrt::DeviceReset();
  }
}

}  // namespace
