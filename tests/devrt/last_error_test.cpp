// last_error_test.cpp -- the per-thread last error: set by a failure, returned once, untouched by successes and other threads; the status texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "devrt_emulation.h"
#include "emu_fixture.h"

namespace pairreg {
namespace devrt {
namespace {

using pairreg_test::EmuTest;

using LastErrorTest = EmuTest;

// Exercises the last error of the emulated runtime and the texts of GetErrorString. Bad ordinals,
// a foreign pointer and impossible block sizes provoke failures, and GetLastError then returns the
// status and clears it. The ErrorString test needs no fixture, since it only turns statuses into
// texts.
TEST_F(LastErrorTest, AFailureIsReturnedOnceThenSuccess) {
  EXPECT_EQ(kSuccess, GetLastError());
  int hostValue = 0;
  EXPECT_EQ(kErrorInvalidValue, Free(&hostValue));  // not device memory
  int count = 0;
  EXPECT_EQ(kSuccess, GetDeviceCount(&count));  // a success keeps the error
  EXPECT_EQ(kErrorInvalidValue, GetLastError());
  EXPECT_EQ(kSuccess, GetLastError());
}

TEST_F(LastErrorTest, TheMostRecentFailureWins) {
  EXPECT_EQ(kErrorInvalidDevice, SetDevice(5));
  // A block width of 0 fails with another status than SetDevice, so the value read back tells
  // which call was recorded last.
  EXPECT_EQ(kErrorInvalidConfiguration, emu::BeginLaunch("k", {1, 1, 1}, {0, 1, 1}));
  EXPECT_EQ(kErrorInvalidConfiguration, GetLastError());
  EXPECT_EQ(kSuccess, GetLastError());
}

TEST_F(LastErrorTest, EachThreadHasItsOwn) {
  EXPECT_EQ(kErrorInvalidDevice, SetDevice(7));
  Status seenByOther = -1, otherAfterOwnFailure = -1;
  std::thread([&] {
    seenByOther = GetLastError();
    SetDevice(-1);
    // 2048 threads in a block are over the limit of 1024, so this failure replaces the one from
    // SetDevice(-1).
    emu::BeginLaunch("k", {1, 1, 1}, {2048, 1, 1});
    otherAfterOwnFailure = GetLastError();
  }).join();
  EXPECT_EQ(kSuccess, seenByOther);
  EXPECT_EQ(kErrorInvalidConfiguration, otherAfterOwnFailure);
  EXPECT_EQ(kErrorInvalidDevice, GetLastError());
}

TEST(ErrorString, EveryStatusHasItsOwnText) {
  const Status kStatuses[] = {
      kErrorInvalidValue,   kErrorMemoryAllocation,      kErrorInitialization,
      kErrorInvalidConfiguration, kErrorNoDevice,        kErrorInvalidDevice,
      kErrorInvalidResourceHandle, kErrorIllegalAddress, kErrorLaunchFailure,
      kErrorUnknown,
  };
  const std::string unrecognised = GetErrorString(12345);
  EXPECT_EQ("unrecognized error code", unrecognised);
  EXPECT_EQ(unrecognised, GetErrorString(-1));
  EXPECT_EQ(std::string("no error"), GetErrorString(kSuccess));
  EXPECT_EQ(std::string("out of memory"), GetErrorString(kErrorMemoryAllocation));
  EXPECT_EQ(std::string("invalid argument"), GetErrorString(kErrorInvalidValue));
  // Starting with these two texts means that a listed status fails the insert below if it shares
  // either of them or repeats an earlier one.
  std::set<std::string> texts = {GetErrorString(kSuccess), unrecognised};
  for (Status s : kStatuses) {
    SCOPED_TRACE(s);
    const std::string text = GetErrorString(s);
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(texts.insert(text).second) << "shared text: " << text;
  }
}

}  // namespace
}  // namespace devrt
}  // namespace pairreg
