// devices_test.cpp -- the simulated device list: count, properties, the current device per thread, and no device at all.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "devrt_emulation.h"
#include "emu_fixture.h"

namespace pairreg {
namespace devrt {
namespace {

using pairreg_test::EmuTest;

using DevicesTest = EmuTest;

// Checks how devices are listed and selected in the emulated runtime. Each test starts from the
// fixture's reset state, puts its own list in place with SetDevices where it needs one, and then
// compares statuses and CurrentDevice. An ordinal is a position in that list.
TEST_F(DevicesTest, DefaultIsOneDeviceOfTwoMultiprocessors) {
  int count = -1;
  ASSERT_EQ(kSuccess, GetDeviceCount(&count));
  EXPECT_EQ(1, count);
  DeviceProperties properties{};
  ASSERT_EQ(kSuccess, GetDeviceProperties(&properties, 0));
  EXPECT_EQ(2, properties.multiProcessorCount);
  EXPECT_NE(std::string::npos, std::string(properties.name).find("emulation"));
  EXPECT_EQ(0, emu::CurrentDevice());
}

TEST_F(DevicesTest, ChosenListAndCurrentDevice) {
  emu::SetDevices({8, 16, 16});
  int count = -1;
  ASSERT_EQ(kSuccess, GetDeviceCount(&count));
  EXPECT_EQ(3, count);
  const int kExpected[] = {8, 16, 16};
  for (int d = 0; d < 3; ++d) {
    DeviceProperties properties{};
    ASSERT_EQ(kSuccess, GetDeviceProperties(&properties, d));
    EXPECT_EQ(kExpected[d], properties.multiProcessorCount) << d;
  }
  ASSERT_EQ(kSuccess, SetDevice(2));
  EXPECT_EQ(2, emu::CurrentDevice());
  int otherThreads = -1;
  // A new thread starts on device 0 although this one has chosen 2. The join must come before the
  // captured value is read.
  std::thread([&] { otherThreads = emu::CurrentDevice(); }).join();
  EXPECT_EQ(0, otherThreads);
  ASSERT_EQ(kSuccess, SetDevice(1));
  EXPECT_EQ(1, emu::CurrentDevice());
}

TEST_F(DevicesTest, OrdinalsOutOfRange) {
  emu::SetDevices({8, 16, 16});
  DeviceProperties properties{};
  // Three devices make 0 to 2 valid, so 3 is the first ordinal past the end.
  for (int device : {3, -1, 1000}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(kErrorInvalidDevice, SetDevice(device));
    // Read before GetDeviceProperties fails with the same status, so this is the error SetDevice
    // left.
    EXPECT_EQ(kErrorInvalidDevice, GetLastError());
    EXPECT_EQ(kErrorInvalidDevice, GetDeviceProperties(&properties, device));
  }
  EXPECT_EQ(0, emu::CurrentDevice());  // unchanged by the failures
}

// A shrunk list leaves the thread on a device that no longer exists.
TEST_F(DevicesTest, CurrentDeviceDroppedFromTheList) {
  emu::SetDevices({4, 4});
  ASSERT_EQ(kSuccess, SetDevice(1));
  emu::SetDevices({4});
  void *block = nullptr;
  EXPECT_EQ(kErrorInvalidDevice, Malloc(&block, 8));
  EXPECT_EQ(kErrorInvalidDevice, Synchronize());
  EXPECT_EQ(kSuccess, SetDevice(0));
}

TEST_F(DevicesTest, EmptyListReportsNoDevice) {
  emu::SetDevices({});
  int count = -1;
  EXPECT_EQ(kSuccess, GetDeviceCount(&count));
  EXPECT_EQ(0, count);
  // An empty list is an answer and not a failure, so nothing is recorded as the last error.
  EXPECT_EQ(kSuccess, GetLastError());
  void *block = nullptr;
  Array array = nullptr;
  Event event = nullptr;
  ChannelDesc desc;
  CreateChannelDesc(&desc, 32, 0, 0, 0, kChannelFloat);
  DeviceProperties properties{};
  // The calls run here, from first to last, while the array is initialised; the loop only compares
  // the stored statuses.
  const Status kStatuses[] = {
      Malloc(&block, 8), MallocArray(&array, &desc, 2, 2), EventCreate(&event),
      SetDevice(0),      GetDeviceProperties(&properties, 0),
      Synchronize(),     emu::BeginLaunch("k", {1, 1, 1}, {1, 1, 1}),
  };
  for (Status s : kStatuses) EXPECT_EQ(kErrorNoDevice, s);
  EXPECT_EQ(kErrorNoDevice, GetLastError());
  EXPECT_EQ(0u, emu::LiveAllocations());
}

}  // namespace
}  // namespace devrt
}  // namespace pairreg
