// cpu_align_test.cpp -- CPUAlign on small generated pairs: it registers a known shift, repeatably.
#include <pairreg/hostalign.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search_fixtures.h"

namespace {

using pairreg_test::IdentityMap;
using pairreg_test::RecordMap;
using pairreg_test::ReportedMap;

// A scene with structure at several scales, sampled at (x, y) in pixels.
double Scene(double x, double y) {
  // Waves of different lengths give the search both coarse and fine structure to follow.
  double v = 128.0 + 40.0 * std::sin(x * 0.11) * std::cos(y * 0.07) +
             30.0 * std::sin((x + 2.0 * y) * 0.23) + 20.0 * std::cos(x * 0.41 - y * 0.19);
  for (int k = 0; k < 12; ++k) {
    // Subtracting 128 times the floor wraps the centre into [0, 128): k = 4 gives 165, which
    // becomes 37. All twelve blobs therefore lie in the first 128 x 128 pixels.
    const double cx = 17.0 + 37.0 * k - 128.0 * std::floor((17.0 + 37.0 * k) / 128.0);
    const double cy = 29.0 + 53.0 * k - 128.0 * std::floor((29.0 + 53.0 * k) / 128.0);
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    // Even k makes a dark blob, odd k a bright one.
    v += ((k & 1) ? 50.0 : -50.0) * std::exp(-d2 / 30.0);
  }
  // The clamp keeps the rounded value within what an unsigned char can hold.
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The image samples the scene at pixel centres; the reference the same
// scene moved by (shiftX, shiftY) pixels, so image point p lies at p + shift
// in the reference.
std::vector<unsigned char> Render(int side, double shiftX, double shiftY) {
  std::vector<unsigned char> pixels(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      pixels[static_cast<size_t>(y) * side + x] = static_cast<unsigned char>(
          std::lround(Scene(x + 0.5 - shiftX, y + 0.5 - shiftY)));
  return pixels;
}

// The result of one run: the returned correlation and the maps that RecordMap collected, in the
// order they were reported, so the finest is last.
struct Registration {
  float correlation;
  std::vector<ReportedMap> reports;
};

Registration Register(const std::vector<unsigned char> &image,
                      const std::vector<unsigned char> &reference, int side) {
  const std::vector<MapElement> map = IdentityMap(2);
  Registration result;
  // The trailing zero count turns a side into its level, 256 into 8 and 128 into 7, which holds
  // only for powers of two. The start map is 2 x 2 nodes, a single cell over the whole image, and
  // no masks are passed.
  result.correlation = CPUAlign(side, side, image.data(), nullptr, side, side, reference.data(),
                                nullptr, __builtin_ctz(side), 2, 2, 0, 0, map.data(), RecordMap,
                                &result.reports);
  return result;
}

// RMS distance in pixels between the finest map and the identity moved by
// (shiftX, shiftY) pixels, over the interior nodes.
double RmsErrorPixels(const ReportedMap &map, double shiftX, double shiftY) {
  // Node coordinates count cells of 2^level pixels. At level 6, node i = 2 under a shift of 3
  // belongs at 131 pixels, which is stored as 131 / 64 = 2.046875.
  const double unit = std::ldexp(1.0, map.level);
  double sum = 0;
  int count = 0;
  for (int j = 1; j + 1 < map.height; ++j) {
    for (int i = 1; i + 1 < map.width; ++i) {
      const MapElement &n = map.nodes[j * map.width + i];
      const double ex = n.x * unit - (i * unit + shiftX);
      const double ey = n.y * unit - (j * unit + shiftY);
      sum += ex * ex + ey * ey;
      ++count;
    }
  }
  // The map needs at least 3 nodes each way; with no interior node this would be 0 / 0.
  return std::sqrt(sum / count);
}

TEST(CPUAlign, RegistersAShiftedPairFarBetterThanTheIdentity) {
  const int side = 256;
  const double shiftX = 3.0, shiftY = -2.0;
  const std::vector<unsigned char> image = Render(side, 0.0, 0.0);
  const std::vector<unsigned char> reference = Render(side, shiftX, shiftY);
  const std::vector<unsigned char> imageCopy = image, referenceCopy = reference;
  // The search draws from the drand48 sequence, so a fixed seed makes the measured error
  // repeatable.
  srand48(3);
  const Registration result = Register(image, reference, side);
  // One report each for levels 8, 7 and 6. At level 6 the 256 pixels make 4 cells, hence 5 nodes a
  // row.
  ASSERT_EQ(3u, result.reports.size());
  const ReportedMap &finest = result.reports.back();
  ASSERT_EQ(6, finest.level);
  ASSERT_EQ(5, finest.width);
  const double identityError = std::sqrt(shiftX * shiftX + shiftY * shiftY);
  const double registeredError = RmsErrorPixels(finest, shiftX, shiftY);
  std::printf("RMS error at the inner nodes: identity %.3f px, registered %.3f px; correlation %.4f\n",
              identityError, registeredError, result.correlation);
  // The identity is off by sqrt(13), about 3.606 pixels, so the registered map must come within
  // about 0.901.
  EXPECT_LT(registeredError, 0.25 * identityError);
  EXPECT_GT(result.correlation, 0.9f);
  EXPECT_LE(result.correlation, 1.0f);
  // Only read.
  EXPECT_EQ(imageCopy, image);
  EXPECT_EQ(referenceCopy, reference);
}

TEST(CPUAlign, SameInputsAndRandomStateGiveTheSameMaps) {
  const int side = 128;
  const std::vector<unsigned char> image = Render(side, 0.0, 0.0);
  const std::vector<unsigned char> reference = Render(side, 1.5, 2.5);
  srand48(17);
  const Registration first = Register(image, reference, side);
  // Without seeding again the second run would continue the sequence where the first stopped and
  // try other moves.
  srand48(17);
  const Registration second = Register(image, reference, side);
  EXPECT_EQ(first.correlation, second.correlation);
  ASSERT_EQ(first.reports.size(), second.reports.size());
  for (size_t i = 0; i < first.reports.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<MapElement> &a = first.reports[i].nodes;
    const std::vector<MapElement> &b = second.reports[i].nodes;
    // Must stop here on a mismatch, since the comparison below reads as many bytes from b as a
    // holds.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(MapElement)));
  }
}

}  // namespace
