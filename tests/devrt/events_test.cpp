// events_test.cpp -- timing events: a stop recorded behind a queued job times the job; unknown and unrecorded events fail.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devrt_emulation.h"
#include "emu_fixture.h"

namespace pairreg {
namespace devrt {
namespace {

using pairreg_test::EmuTest;
using pairreg_test::SleepyJob;

using EventsTest = EmuTest;

// The stop is recorded right after the launch returns, while the job still
// sleeps: its time must be the job's end, not the record's.
TEST_F(EventsTest, ElapsedTimeCoversTheJobQueuedBetween) {
  Event start = nullptr, stop = nullptr;
  ASSERT_EQ(kSuccess, EventCreate(&start));
  ASSERT_EQ(kSuccess, EventCreate(&stop));
  // The queued job keeps a pointer to this local as its context, so the job must finish before the
  // test returns; EventSynchronize(stop) below waits for that.
  SleepyJob job;
  job.sleep = std::chrono::milliseconds(20);
  // Recorded before the launch, so the span from start to stop holds the whole 20 ms sleep.
  ASSERT_EQ(kSuccess, EventRecord(start));
  ASSERT_EQ(kSuccess, emu::BeginLaunch("sleepKernel", {1, 1, 1}, {1, 1, 1}));
  emu::Enqueue(job.Job(1));
  ASSERT_EQ(kSuccess, EventRecord(stop));
  ASSERT_EQ(kSuccess, EventSynchronize(stop));
  // A count of 1 shows that EventSynchronize returned only after the task behind the stop had run.
  EXPECT_EQ(1, job.done.load());
  float milliseconds = -1.0f;
  ASSERT_EQ(kSuccess, EventElapsedTime(&milliseconds, start, stop));
  // The task sleeps at least 20 ms, so 15 leaves 5 ms of slack. A stop stamped when it was
  // recorded would give a value near 0 and fail here.
  EXPECT_GE(milliseconds, 15.0f);
}

// A job that ended before the record does not pull the record's time back.
TEST_F(EventsTest, ElapsedTimeIsNeverNegative) {
  Event start = nullptr, stop = nullptr;
  ASSERT_EQ(kSuccess, EventCreate(&start));
  ASSERT_EQ(kSuccess, EventCreate(&stop));
  // With the default sleep of 0 and `held` false, the task runs straight through and only counts
  // itself, as `out` is null.
  SleepyJob job;
  ASSERT_EQ(kSuccess, emu::BeginLaunch("quickKernel", {1, 1, 1}, {1, 1, 1}));
  emu::Enqueue(job.Job(1));
  while (job.done.load() < 1) std::this_thread::yield();
  ASSERT_EQ(kSuccess, EventRecord(start));
  ASSERT_EQ(kSuccess, EventRecord(stop));
  float milliseconds = -1.0f;
  ASSERT_EQ(kSuccess, EventElapsedTime(&milliseconds, start, stop));
  EXPECT_GE(milliseconds, 0.0f);
  // The same event at both ends must give exactly 0, so the check needs no tolerance.
  ASSERT_EQ(kSuccess, EventElapsedTime(&milliseconds, start, start));
  EXPECT_EQ(0.0f, milliseconds);
}

TEST_F(EventsTest, UnknownAndUnrecordedEventsFail) {
  Event recorded = nullptr, unrecorded = nullptr, released = nullptr;
  ASSERT_EQ(kSuccess, EventCreate(&recorded));
  ASSERT_EQ(kSuccess, EventCreate(&unrecorded));
  ASSERT_EQ(kSuccess, EventRecord(recorded));
  int local = 0;
  // The address of a local int is non-null, yet EventCreate never returned it.
  const Event unknown = reinterpret_cast<Event>(&local);
  float ms = 0.0f;
  struct Case {
    const char *name;
    Status status;
    Status expected;
  };
  // The calls run in row order while this table is built; the loop below only compares their
  // stored results. An event that exists but was never recorded gives kErrorInvalidValue, an
  // unknown handle kErrorInvalidResourceHandle.
  const Case kCases[] = {
      {"elapsed from an unrecorded start", EventElapsedTime(&ms, unrecorded, recorded),
       kErrorInvalidValue},
      {"elapsed to an unrecorded stop", EventElapsedTime(&ms, recorded, unrecorded),
       kErrorInvalidValue},
      {"elapsed from an unknown start", EventElapsedTime(&ms, unknown, recorded),
       kErrorInvalidResourceHandle},
      {"elapsed to an unknown stop", EventElapsedTime(&ms, recorded, unknown),
       kErrorInvalidResourceHandle},
      {"elapsed into null", EventElapsedTime(nullptr, recorded, recorded), kErrorInvalidValue},
      {"record unknown", EventRecord(unknown), kErrorInvalidResourceHandle},
      {"record null", EventRecord(nullptr), kErrorInvalidResourceHandle},
      {"synchronize unknown", EventSynchronize(unknown), kErrorInvalidResourceHandle},
      {"synchronize unrecorded", EventSynchronize(unrecorded), kSuccess},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, c.status);
  }
  // Recorded first, so that the errors below come from the reset and not from a missing record.
  // The reset follows the table because its rows need live events.
  ASSERT_EQ(kSuccess, EventCreate(&released));
  ASSERT_EQ(kSuccess, EventRecord(released));
  ASSERT_EQ(kSuccess, DeviceReset());
  EXPECT_EQ(kErrorInvalidResourceHandle, EventElapsedTime(&ms, released, released));
  EXPECT_EQ(kErrorInvalidResourceHandle, EventSynchronize(released));
}

}  // namespace
}  // namespace devrt
}  // namespace pairreg
