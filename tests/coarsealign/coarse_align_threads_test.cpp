// coarse_align_threads_test.cpp -- CoarseAlign answers to the bit the same on any thread, with others aligning at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <pairreg/coarsealign.h>
#include <pairreg/demopair.h>

namespace {

TEST(CoarseAlign, AnswersTheSameOnEveryThread) {
  DemoPair pair{};
  char error[4096];
  ASSERT_EQ(1, MakeDemoPairOfKind(512, 8, 4.0, DEMO_PAIR_SECTIONS, &pair, error)) << error;
  // The moving image a window of the other section, so there is a shift to find.
  const int width = 400, height = 360;
  std::vector<unsigned char> window(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      window[static_cast<std::size_t>(y) * width + x] = pair.image[(y + 90) * 512 + x + 40];
  const pairreg::CoarseImage image{window.data(), nullptr, width, height};
  const pairreg::CoarseImage reference{pair.reference, nullptr, 512, 512};
  // The first calls of the process run together, so the transforms'
  // set-up happens under contention too.
  std::vector<pairreg::CoarseMatch> found(4);
  std::vector<std::thread> threads;
  for (pairreg::CoarseMatch &match : found)
    threads.emplace_back([&] { pairreg::CoarseAlign(image, reference, pairreg::CoarseSettings(), &match); });
  for (std::thread &thread : threads) thread.join();
  pairreg::CoarseMatch alone;
  ASSERT_EQ("", pairreg::CoarseAlign(image, reference, pairreg::CoarseSettings(), &alone));
  EXPECT_NEAR(40.0, alone.placement.tx + alone.placement.cx - width / 2.0, 2.0);
  EXPECT_NEAR(90.0, alone.placement.ty + alone.placement.cy - height / 2.0, 2.0);
  for (const pairreg::CoarseMatch &match : found) {
    EXPECT_EQ(alone.placement.angle, match.placement.angle);
    EXPECT_EQ(alone.placement.tx, match.placement.tx);
    EXPECT_EQ(alone.placement.ty, match.placement.ty);
    EXPECT_EQ(alone.peak, match.peak);
  }
  FreeDemoPair(&pair);
}

}  // namespace
