// smoothing_test.cpp -- the separable Gaussian gives each pixel the sum of its clamped taps in order, the same bits on narrow, odd and wide planes, on one thread and on a pool.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "smoothing.h"
#include "worker_pool.h"

namespace {

using pairreg::ClampTo;
using pairreg::Plane;

// Both passes written out pixel by pixel, taps clamped at the edges and
// added from the first to the last.
Plane Reference(const std::vector<unsigned char> &pixels, int width, int height, float sigma) {
  const std::vector<float> kernel = pairreg::GaussianKernel(sigma);
  const int radius = static_cast<int>(kernel.size() / 2);
  Plane across(width, height), out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float sum = 0.0f;
      for (int k = -radius; k <= radius; ++k)
        sum += kernel[k + radius] * static_cast<float>(pixels[y * width + ClampTo(x + k, width)]);
      across.at(x, y) = sum;
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float sum = 0.0f;
      for (int k = -radius; k <= radius; ++k)
        sum += kernel[k + radius] * across.at(x, ClampTo(y + k, height));
      out.at(x, y) = sum;
    }
  return out;
}

TEST(Smoothing, EachPixelSumsItsClampedTapsInOrder) {
  pairreg::WorkerPool pool(2);
  const int shapes[][2] = {{5, 4}, {13, 11}, {67, 70}};
  for (const auto &shape : shapes) {
    const int width = shape[0], height = shape[1];
    std::vector<unsigned char> pixels(width * height);
    for (int i = 0; i < width * height; ++i) pixels[i] = static_cast<unsigned char>((i * 37 + i / 7) % 256);
    const Plane expected = Reference(pixels, width, height, 1.0f);
    for (pairreg::WorkerPool *p : {static_cast<pairreg::WorkerPool *>(nullptr), &pool}) {
      const Plane found = pairreg::GaussianSmoothed(pixels.data(), width, height, 1.0f, p);
      ASSERT_EQ(expected.values.size(), found.values.size());
      EXPECT_EQ(0, std::memcmp(expected.values.data(), found.values.data(),
                               found.values.size() * sizeof(float)))
          << width << " x " << height << (p ? " on a pool" : "");
    }
  }
}

}  // namespace
