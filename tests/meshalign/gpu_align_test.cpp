// gpu_align_test.cpp -- GPUAlign on the emulated device: the same maps as CPUAlign, every device operation in its order, and the choice of device.
#include <pairreg/hostalign.h>
#include <pairreg/meshalign.h>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device_check.h"
#include "device_pair.h"
#include "devrt_emulation.h"

namespace {

namespace emu = pairreg::devrt::emu;
using emu::Op;
using pairreg_test::Align;
using pairreg_test::DevicePair;

// Runs GPUAlign and GPUInit on the emulated device and checks them from outside: the maps against
// CPUAlign's, and the trace of device operations against lists written out by hand. The trace, the
// device list and armed failures belong to the emulation and not to a test, so each test starts
// and ends with a reset. Tests that compare a whole call clear the trace just before it.
class GpuAlign : public ::testing::Test {
 protected:
  void SetUp() override { emu::ResetControls(); }
  void TearDown() override { emu::ResetControls(); }
};

TEST_F(GpuAlign, GivesTheMapsAndResultOfCpuAlignBitForBit) {
  for (const int size : {64, 256, 1024}) {
    SCOPED_TRACE(size);
    const DevicePair pair(size);
    // Align seeds drand48 anew on each run, so the same seed gives both aligners the same random
    // sequence; without it the maps could not be compared bit for bit.
    const pairreg_test::AlignerRun host = Align(&CPUAlign, pair, 11);
    const pairreg_test::AlignerRun device = Align(&GPUAlign, pair, 11);
    ASSERT_FALSE(host.levels.empty());
    // The last map handed over is at level 6 for each size; for 64 pixels that is the only level.
    EXPECT_EQ(6, device.levels.back().level);
    EXPECT_TRUE(SameRuns(host, device));
    // The device is left as the call found it: everything released.
    EXPECT_EQ(0u, emu::LiveAllocations());
  }
}

// The operations of one call, level and sweep, as names (details where
// they tell the arrays and textures apart).
std::vector<std::string> Names(const std::vector<emu::TraceEntry> &trace) {
  std::vector<std::string> names;
  for (const emu::TraceEntry &e : trace) {
    std::string name = emu::OpName(e.op);
    if (e.op == Op::kMallocArray || e.op == Op::kBindTextureToArray || e.op == Op::kLaunch ||
        e.op == Op::kMalloc || e.op == Op::kMemcpyToArray || e.op == Op::kMemcpyToHost)
      name += " " + e.detail;
    names.push_back(name);
  }
  return names;
}

void Append(std::vector<std::string> *to, const std::vector<std::string> &more) {
  to->insert(to->end(), more.begin(), more.end());
}

TEST_F(GpuAlign, MakesEveryDeviceOperationOfACallInItsOrder) {
  const DevicePair pair(64);  // one level: 1 cell, 2 x 2 tiles, 256 sweeps
  emu::ClearTrace();
  Align(&GPUAlign, pair, 5);
  // The sizes follow from the level: 4 tiles of 6 floats make 96 bytes, 64 x 64 floats make 16384,
  // and 2 x 2 map nodes of two floats make 32.
  std::vector<std::string> expected = {
      "EventCreate", "EventCreate",
      "CreateChannelDesc", "CreateChannelDesc", "CreateChannelDesc",
      "Malloc 96", "MallocArray 2x2",
      "MallocArray 64x64", "MemcpyToArray 16384",
      "MallocArray 64x64", "MemcpyToArray 16384",
      "BindTextureToArray mapTex", "BindTextureToArray imgTex", "BindTextureToArray refTex",
      // Sweep 0: an untimed launch, then the timed one.
      "MemcpyToArray 32", "Launch evalKernel", "Synchronize", "EventRecord",
      "Launch evalKernel", "GetLastError",
      "EventRecord", "EventSynchronize", "EventElapsedTime", "Synchronize",
      "MemcpyToHost 96"};
  // Only sweep 0 is timed, so the other 255 sweeps make just these four operations each.
  for (int sweep = 1; sweep < 256; ++sweep)
    Append(&expected, {"MemcpyToArray 32", "Launch evalKernel", "GetLastError", "MemcpyToHost 96"});
  Append(&expected, {"Free", "FreeArray", "FreeArray", "FreeArray",
                     "EventRecord", "EventSynchronize", "EventElapsedTime", "Synchronize",
                     "DeviceReset"});
  // Comparing whole lists also catches an extra, missing or swapped operation.
  EXPECT_EQ(expected, Names(emu::Trace()));
}

TEST_F(GpuAlign, SetsUpEachLevelAfresh) {
  const DevicePair pair(128);  // levels 7 and 6
  emu::ClearTrace();
  Align(&GPUAlign, pair, 5);
  const std::vector<std::string> names = Names(emu::Trace());
  // The run starts with the release of the coarser level's buffer and arrays, which must come
  // before the new ones are made. At 128 pixels there are 16 tiles, so 16 x 24 = 384 bytes of
  // results, and 3 x 3 nodes of 8 bytes make the 72-byte map.
  const std::vector<std::string> levelSix = {
      "Free", "FreeArray", "FreeArray", "FreeArray",
      "Malloc 384", "MallocArray 3x3",
      "MallocArray 128x128", "MemcpyToArray 65536",
      "MallocArray 128x128", "MemcpyToArray 65536",
      "BindTextureToArray mapTex", "BindTextureToArray imgTex", "BindTextureToArray refTex",
      "MemcpyToArray 72", "Launch evalKernel", "Synchronize", "EventRecord"};
  // The search wants one unbroken run, so an operation slipped in between fails the test too.
  const auto at = std::search(names.begin(), names.end(), levelSix.begin(), levelSix.end());
  EXPECT_NE(names.end(), at);
}

struct InitCase {
  const char *name;
  // Entry i is the count that device i reports; an empty list means no device.
  std::vector<int> multiprocessors;
  int device;
  // False where there is nothing to choose between: with one device or none, GPUInit must not call
  // SetDevice.
  bool selects;
};

TEST_F(GpuAlign, InitChoosesTheDeviceWithTheMostMultiprocessors) {
  // On a tie the lowest index wins: of 8, 16 and 16, device 1 is taken, not device 2.
  const InitCase cases[] = {
      {"one device", {2}, 0, false},
      {"no device", {}, 0, false},
      {"8, 16 and 16", {8, 16, 16}, 1, true},
      {"two equal", {16, 16}, 0, true},
      {"none reports multiprocessors", {0, 0}, 0, true},
      {"only the last reports some", {0, 0, 3}, 2, true},
  };
  for (const InitCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's trace as well, so that the count of SetDevice calls below covers
    // this case alone.
    emu::ResetControls();
    emu::SetDevices(c.multiprocessors);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GPUInit();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(c.device, emu::CurrentDevice());
    int setDevice = 0;
    for (const emu::TraceEntry &e : emu::Trace()) setDevice += e.op == Op::kSetDevice;
    EXPECT_EQ(c.selects ? 1 : 0, setDevice);
  }
}

TEST_F(GpuAlign, InitPassesOverADeviceWhosePropertiesCannotBeRead) {
  emu::SetDevices({4, 8});
  // The second properties read is the one for device 1, which would win with 8 multiprocessors;
  // when it fails, device 0 with 4 must be chosen.
  emu::InjectFailure(Op::kGetDeviceProperties, 2, pairreg::devrt::kErrorInvalidDevice);
  GPUInit();
  EXPECT_EQ(0, emu::CurrentDevice());
  // Unreported, the failure must not wait as the last error for a later check.
  EXPECT_EQ(pairreg::devrt::kSuccess, pairreg::devrt::GetLastError());
}

TEST_F(GpuAlign, ErrorCheckWithoutAPendingErrorReturnsSilently) {
  testing::internal::CaptureStdout();
  check_cuda_errors("meshalign", 714);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  // The check must wait for the device even when it finds nothing to report, and the trace shows
  // that wait.
  bool waited = false;
  for (const emu::TraceEntry &e : emu::Trace()) waited |= e.op == Op::kSynchronize;
  EXPECT_TRUE(waited);
}

TEST_F(GpuAlign, CurrentTimeIsTheWallClockInSeconds) {
  timeval before, after;
  gettimeofday(&before, nullptr);
  const double now = GetCurrentTime();
  gettimeofday(&after, nullptr);
  // The reading must lie between two taken around it; equality is allowed because the clock may
  // not advance between calls.
  EXPECT_LE(before.tv_sec + before.tv_usec / 1e6, now);
  EXPECT_GE(after.tv_sec + after.tv_usec / 1e6, now);
}

}  // namespace
