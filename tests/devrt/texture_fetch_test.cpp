// texture_fetch_test.cpp -- Fetch against the sampling rules written out here: point and linear, clamp and wrap, normalised or not, 8-bit weights, far coordinates, two components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "devrt_emulation.h"

namespace pairreg {
namespace devrt {
namespace {

using emu::ArrayView;
using emu::Fetch;

constexpr int kWidth = 4;
constexpr int kHeight = 3;  // unequal sides catch a swapped axis
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Small integers, distinct per texel and component, so that every filtered
// value below is exact in float and in double alike.
float TexelValue(int i, int j, int component) {
  return component == 0 ? static_cast<float>(3 * i + 17 * j)
                        : static_cast<float>(200 - 5 * i - 11 * j);
}

struct TestArray {
  int components;
  std::vector<float> texels;

  explicit TestArray(int c) : components(c), texels(kWidth * kHeight * c) {
    for (int j = 0; j < kHeight; ++j) {
      for (int i = 0; i < kWidth; ++i) {
        for (int k = 0; k < c; ++k) texels[(j * kWidth + i) * c + k] = TexelValue(i, j, k);
      }
    }
  }
  ArrayView View() const {
    ArrayView view;
    view.texels = texels.data();
    view.width = kWidth;
    view.height = kHeight;
    view.desc.x = 32;
    view.desc.y = components > 1 ? 32 : 0;
    view.desc.kind = kChannelFloat;
    return view;
  }
};

Texture MakeTexture(int normalized, int filter, int address) {
  Texture t("tex");
  t.normalized = normalized;
  t.filterMode = filter;
  t.addressMode[0] = t.addressMode[1] = address;
  return t;
}

// --- The expected fetch, from the rules ---------------------------------------

double Quantised(double alpha) { return std::nearbyint(alpha * 256.0) / 256.0; }

int Index(double i, int size, bool wrap) {
  const int n = static_cast<int>(i);
  if (wrap) return ((n % size) + size) % size;
  return std::min(std::max(n, 0), size - 1);
}

// The position along one axis in texel units. Beyond the edges every index
// clamps to the edge texel, so bounding a far (or NaN, read as below the
// range) position to [-1, size] leaves the clamped result unchanged and
// keeps the int conversion defined.
double Position(float s, int size, const Texture &t, bool wrap) {
  double x = s;
  if (t.normalized) x = (wrap ? x - std::floor(x) : x) * size;
  if (std::isnan(x)) return -1.0;
  return std::min(std::max(x, -1.0), static_cast<double>(size));
}

double ExpectedFetch(const Texture &t, float u, float v, int component) {
  const bool wrapX = t.normalized && t.addressMode[0] == kAddressWrap;
  const bool wrapY = t.normalized && t.addressMode[1] == kAddressWrap;
  const double x = Position(u, kWidth, t, wrapX);
  const double y = Position(v, kHeight, t, wrapY);
  auto at = [&](double i, double j) {
    return static_cast<double>(
        TexelValue(Index(i, kWidth, wrapX), Index(j, kHeight, wrapY), component));
  };
  if (t.filterMode == kFilterPoint) return at(std::floor(x), std::floor(y));
  const double i = std::floor(x - 0.5), j = std::floor(y - 0.5);
  const double a = Quantised(x - 0.5 - i), b = Quantised(y - 0.5 - j);
  return (1 - a) * (1 - b) * at(i, j) + a * (1 - b) * at(i + 1, j) +
         (1 - a) * b * at(i, j + 1) + a * b * at(i + 1, j + 1);
}

// --- Cases -----------------------------------------------------------------------

struct Coordinates {
  const char *name;
  float u, v;
};

// Texel units: centres, edges, between texels, weights that round at the
// eighth fractional bit, and far outside.
const Coordinates kTexelCoordinates[] = {
    {"texel centre", 1.5f, 1.5f},
    {"texel corner", 2.0f, 1.0f},
    {"a quarter past a centre", 1.75f, 0.75f},
    {"alpha 1/512 rounds to 0 (tie to even)", 1.5f + 1.0f / 512, 1.5f},
    {"alpha 3/512 rounds to 2/256 (tie to even)", 1.5f + 3.0f / 512, 1.5f},
    {"beta 5/512 rounds to 2/256 (tie to even)", 1.5f, 0.5f + 5.0f / 512},
    {"alpha 1/256 kept", 0.5f + 1.0f / 256, 0.5f},
    {"alpha 1/1024 rounds to 0", 2.5f + 1.0f / 1024, 1.5f},
    {"alpha 511/512 rounds up to 1", 1.5f + 511.0f / 512, 1.5f},
    {"origin", 0.0f, 0.0f},
    {"left and top edge texel", 0.25f, 0.25f},
    {"right and bottom edge", 4.0f, 3.0f},
    {"just inside the far corner", 3.99f, 2.99f},
    {"negative", -2.3f, -0.7f},
    {"far outside", 1e30f, -1e30f},
    {"far outside, other way", -1e30f, 1e30f},
    {"infinite", kInf, -kInf},
    {"NaN", kNaN, 1.25f},
};

// Normalised units: the same kinds of points as fractions of the sides.
const Coordinates kNormalisedCoordinates[] = {
    {"texel centre", 1.5f / 4, 1.5f / 3},
    {"origin", 0.0f, 0.0f},
    {"one texel in", 0.25f, 0.5f},
    {"alpha 3/512 (tie to even)", (1.5f + 3.0f / 512) / 4, 0.5f},
    {"exactly 1", 1.0f, 1.0f},
    {"past 1", 1.125f, 1.75f},
    {"negative", -0.125f, -0.25f},
    {"just below 0", -1.0f / 1024, -1.0f / 2048},
    {"far outside", 1e30f, -1e30f},
};

struct Setting {
  const char *name;
  int normalized, filter, address;
};

const Setting kTexelSettings[] = {
    {"point, clamp", 0, kFilterPoint, kAddressClamp},
    {"linear, clamp", 0, kFilterLinear, kAddressClamp},
    // Texel coordinates never wrap, whatever the address mode says.
    {"point, wrap ignored", 0, kFilterPoint, kAddressWrap},
    {"linear, wrap ignored", 0, kFilterLinear, kAddressWrap},
};

const Setting kNormalisedSettings[] = {
    {"point, clamp", 1, kFilterPoint, kAddressClamp},
    {"linear, clamp", 1, kFilterLinear, kAddressClamp},
    {"point, wrap", 1, kFilterPoint, kAddressWrap},
    {"linear, wrap", 1, kFilterLinear, kAddressWrap},
};

void ExpectFetchesFollowRules(const Setting *settings, int settingCount,
                              const Coordinates *points, int pointCount) {
  for (int components = 1; components <= 2; ++components) {
    const TestArray array(components);
    for (int s = 0; s < settingCount; ++s) {
      const Texture t = MakeTexture(settings[s].normalized, settings[s].filter,
                                    settings[s].address);
      for (int p = 0; p < pointCount; ++p) {
        SCOPED_TRACE(::testing::Message() << settings[s].name << ", " << points[p].name
                                          << ", " << components << " component(s)");
        const emu::Texel texel = Fetch(t, array.View(), points[p].u, points[p].v);
        EXPECT_EQ(static_cast<float>(ExpectedFetch(t, points[p].u, points[p].v, 0)), texel.x);
        const float y = components == 2
                            ? static_cast<float>(ExpectedFetch(t, points[p].u, points[p].v, 1))
                            : 0.0f;
        EXPECT_EQ(y, texel.y);
      }
    }
  }
}

TEST(Fetch, TexelCoordinatesFollowTheRules) {
  ExpectFetchesFollowRules(kTexelSettings, std::size(kTexelSettings), kTexelCoordinates,
                           std::size(kTexelCoordinates));
}

TEST(Fetch, NormalisedCoordinatesFollowTheRules) {
  ExpectFetchesFollowRules(kNormalisedSettings, std::size(kNormalisedSettings),
                           kNormalisedCoordinates, std::size(kNormalisedCoordinates));
}

// The weight rounding, with the values spelled out: row 1 holds 17, 20, 23,
// 26, so a step of alpha / 256 between columns 1 and 2 adds 3 * alpha.
TEST(Fetch, WeightsHoldEightFractionalBits) {
  struct Case {
    const char *name;
    float u;
    float expected;
  };
  const Case kCases[] = {
      {"alpha 1/512 ties down to 0", 1.5f + 1.0f / 512, 20.0f},
      {"alpha 3/512 ties up to 2/256", 1.5f + 3.0f / 512, 20.0f + 3.0f * 2 / 256},
      {"alpha 5/512 ties down to 2/256", 1.5f + 5.0f / 512, 20.0f + 3.0f * 2 / 256},
      {"alpha 1/256 kept", 1.5f + 1.0f / 256, 20.0f + 3.0f / 256},
      {"alpha 0.3 held as 77/256", 1.8f, 20.0f + 3.0f * 77 / 256},
      {"alpha 511/512 ties up to 1", 1.5f + 511.0f / 512, 23.0f},
  };
  const TestArray array(1);
  const Texture t = MakeTexture(0, kFilterLinear, kAddressClamp);
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Fetch(t, array.View(), c.u, 1.5f).x);
  }
}

// The benchmark's case: with u = x / width and no half-texel offset, output
// pixel 0 of a normalised wrapped linear fetch is the mean of the texels
// around the corner, the last column and row taking the place of -1.
TEST(Fetch, WrapJoinsOppositeEdges) {
  const TestArray array(1);
  const Texture t = MakeTexture(1, kFilterLinear, kAddressWrap);
  const float expected = (TexelValue(3, 2, 0) + TexelValue(0, 2, 0) + TexelValue(3, 0, 0) +
                          TexelValue(0, 0, 0)) / 4;
  EXPECT_EQ(expected, Fetch(t, array.View(), 0.0f, 0.0f).x);
  EXPECT_EQ(expected, Fetch(t, array.View(), 1.0f, 2.0f).x);  // whole turns change nothing
  const Texture point = MakeTexture(1, kFilterPoint, kAddressWrap);
  EXPECT_EQ(TexelValue(3, 2, 0), Fetch(point, array.View(), -0.1f, -0.1f).x);
}

// Infinite or NaN coordinates have no place on a wrapped axis; the fetch
// still reads texels of the array and never anything else.
TEST(Fetch, NonFiniteWrappedCoordinatesReadTexelsOfTheArray) {
  const TestArray array(2);
  const float lowest = *std::min_element(array.texels.begin(), array.texels.end());
  const float highest = *std::max_element(array.texels.begin(), array.texels.end());
  const float kCoordinates[] = {kInf, -kInf, kNaN};
  for (int filter : {kFilterPoint, kFilterLinear}) {
    const Texture t = MakeTexture(1, filter, kAddressWrap);
    for (float u : kCoordinates) {
      for (float v : kCoordinates) {
        SCOPED_TRACE(::testing::Message() << "filter " << filter << " at " << u << ", " << v);
        const emu::Texel texel = Fetch(t, array.View(), u, v);
        EXPECT_GE(texel.x, lowest);
        EXPECT_LE(texel.x, highest);
        EXPECT_GE(texel.y, lowest);
        EXPECT_LE(texel.y, highest);
      }
    }
  }
}

TEST(Fetch, AnEmptyViewReadsZeros) {
  const Texture t = MakeTexture(0, kFilterLinear, kAddressClamp);
  const emu::Texel texel = Fetch(t, ArrayView(), 1.0f, 1.0f);
  EXPECT_EQ(0.0f, texel.x);
  EXPECT_EQ(0.0f, texel.y);
}

}  // namespace
}  // namespace devrt
}  // namespace pairreg
