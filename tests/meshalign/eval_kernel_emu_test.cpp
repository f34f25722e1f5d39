// eval_kernel_emu_test.cpp -- the emulated evalKernel: the same sums on its tile path and its thread path, and the launches it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "devrt_emulation.h"
#include "eval_kernel.h"

namespace {

namespace devrt = pairreg::devrt;
namespace emu = pairreg::devrt::emu;

// A level of 64 x 64 pixels (one cell, 2 x 2 tiles) on the emulated device,
// bound with the engine's settings, and a result buffer for its tiles.
class EmulatedLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::ResetControls();
    devrt::CreateChannelDesc(&mapDesc_, 32, 32, 0, 0, devrt::kChannelFloat);
    devrt::CreateChannelDesc(&planeDesc_, 32, 0, 0, 0, devrt::kChannelFloat);
    std::vector<float> image(64 * 64), reference(64 * 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        image[y * 64 + x] = static_cast<float>((x * 7 + y * 3) % 61);
        reference[y * 64 + x] = 100.0f + 50.0f * std::sin(0.2f * x) * std::cos(0.15f * y);
      }
    // A map that bends, so that every tile samples the reference between texels.
    const float map[8] = {0.03f, -0.02f, 1.05f, 0.01f, -0.04f, 0.97f, 0.99f, 1.02f};
    ASSERT_EQ(0, devrt::MallocArray(&mapArray_, &mapDesc_, 2, 2));
    ASSERT_EQ(0, devrt::MallocArray(&imageArray_, &planeDesc_, 64, 64));
    ASSERT_EQ(0, devrt::MallocArray(&referenceArray_, &planeDesc_, 64, 64));
    ASSERT_EQ(0, devrt::MemcpyToArray(mapArray_, 0, 0, map, sizeof map));
    ASSERT_EQ(0, devrt::MemcpyToArray(imageArray_, 0, 0, image.data(), image.size() * 4));
    ASSERT_EQ(0, devrt::MemcpyToArray(referenceArray_, 0, 0, reference.data(), reference.size() * 4));
    ASSERT_EQ(0, devrt::Malloc(&result_, kResultBytes));
    Bind();
  }
  void TearDown() override {
    devrt::DeviceReset();
    emu::ResetControls();
  }

  void Bind() {
    mapTex_.filterMode = devrt::kFilterLinear;
    refTex_.filterMode = devrt::kFilterLinear;
    ASSERT_EQ(0, devrt::BindTextureToArray(&mapTex_, mapArray_, &mapDesc_));
    ASSERT_EQ(0, devrt::BindTextureToArray(&imgTex_, imageArray_, &planeDesc_));
    ASSERT_EQ(0, devrt::BindTextureToArray(&refTex_, referenceArray_, &planeDesc_));
  }

  devrt::Status Launch(unsigned gridX, unsigned gridY, unsigned blockSide = 16,
                       void *result = nullptr) {
    devrt::Dim3 grid, block;
    grid.x = gridX;
    grid.y = gridY;
    block.x = block.y = blockSide;
    return pairreg::LaunchEvalKernel(grid, block, static_cast<float *>(result ? result : result_),
                                     64.0f, 1.0f, 1.0f, kResultBytes, mapTex_, imgTex_, refTex_);
  }

  std::vector<float> Sums(int tiles) {
    std::vector<float> sums(6 * tiles);
    EXPECT_EQ(0, devrt::MemcpyToHost(sums.data(), result_, sums.size() * sizeof(float)));
    return sums;
  }

  static constexpr int kResultBytes = 4 * 6 * 4;
  devrt::ChannelDesc mapDesc_, planeDesc_;
  devrt::Array mapArray_ = nullptr, imageArray_ = nullptr, referenceArray_ = nullptr;
  void *result_ = nullptr;
  devrt::Texture mapTex_{"mapTex"}, imgTex_{"imgTex"}, refTex_{"refTex"};
};

// A grid that covers only the image's top row of tiles cannot take the
// tile path (the image is taller than the grid), so the kernel runs thread
// by thread through the emulated fetches: the sums must not change.
TEST_F(EmulatedLevel, ThreadPathGivesTheTilePathsSumsBitForBit) {
  ASSERT_EQ(0, Launch(2, 2));
  const std::vector<float> tiles = Sums(4);
  ASSERT_GT(tiles[0], 0.0f);
  ASSERT_EQ(0, Launch(2, 1));
  const std::vector<float> threads = Sums(2);
  EXPECT_EQ(0, std::memcmp(tiles.data(), threads.data(), 2 * 6 * sizeof(float)));
}

TEST_F(EmulatedLevel, SettingsOtherThanTheEnginesAreHonoured) {
  ASSERT_EQ(0, Launch(2, 2));
  const std::vector<float> linear = Sums(4);
  refTex_.filterMode = devrt::kFilterPoint;
  ASSERT_EQ(0, devrt::BindTextureToArray(&refTex_, referenceArray_, &planeDesc_));
  ASSERT_EQ(0, Launch(2, 2));
  const std::vector<float> point = Sums(4);
  EXPECT_EQ(linear[0], point[0]);  // the same pixels count
  EXPECT_NE(linear[3], point[3]);  // but the reference is read otherwise
}

TEST_F(EmulatedLevel, RefusesLaunchesItCannotRunAndRecordsTheError) {
  void *small = nullptr;
  ASSERT_EQ(0, devrt::Malloc(&small, kResultBytes - 4));
  devrt::Texture unbound("unbound");
  struct Case {
    const char *name;
    devrt::Status status;
    std::function<devrt::Status()> launch;
  };
  const Case cases[] = {
      {"block of 8 x 8", devrt::kErrorInvalidConfiguration, [&] { return Launch(2, 2, 8); }},
      {"result one float short", devrt::kErrorIllegalAddress,
       [&] { return Launch(2, 2, 16, small); }},
      {"result on the host", devrt::kErrorIllegalAddress,
       [&] { float host[24]; return Launch(2, 2, 16, host); }},
      {"texture never bound", devrt::kErrorInvalidResourceHandle,
       [&] {
         devrt::Dim3 grid, block;
         grid.x = grid.y = 2;
         block.x = block.y = 16;
         return pairreg::LaunchEvalKernel(grid, block, static_cast<float *>(result_), 64.0f, 1.0f,
                                          1.0f, kResultBytes, mapTex_, unbound, refTex_);
       }},
      {"array freed after binding", devrt::kErrorInvalidResourceHandle,
       [&] { devrt::FreeArray(imageArray_); return Launch(2, 2); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, c.launch());
    EXPECT_EQ(c.status, devrt::GetLastError());
    EXPECT_EQ(0, devrt::GetLastError());
  }
}

}  // namespace
