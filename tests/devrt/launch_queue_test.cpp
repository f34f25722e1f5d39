// launch_queue_test.cpp -- the launch checks, and queued jobs that run every task while the host goes on, with copies waiting for them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "devrt_emulation.h"
#include "emu_fixture.h"

namespace pairreg {
namespace devrt {
namespace {

using pairreg_test::EmuTest;
using pairreg_test::SleepyJob;

using LaunchQueueTest = EmuTest;

TEST_F(LaunchQueueTest, LaunchShapes) {
  struct Case {
    const char *name;
    Dim3 grid, block;
    Status expected;
  };
  const Case kCases[] = {
      {"16 x 16 blocks", {4, 2, 1}, {16, 16, 1}, kSuccess},
      {"1024 threads", {1, 1, 1}, {1024, 1, 1}, kSuccess},
      {"32 x 32 x 1", {1, 1, 1}, {32, 32, 1}, kSuccess},
      {"1025 threads", {1, 1, 1}, {1025, 1, 1}, kErrorInvalidConfiguration},
      {"32 x 32 x 2", {1, 1, 1}, {32, 32, 2}, kErrorInvalidConfiguration},
      {"product past 32 bits", {1, 1, 1}, {65536, 65536, 1}, kErrorInvalidConfiguration},
      {"block width 0", {1, 1, 1}, {0, 16, 1}, kErrorInvalidConfiguration},
      {"block depth 0", {1, 1, 1}, {16, 16, 0}, kErrorInvalidConfiguration},
      {"grid height 0", {1, 0, 1}, {16, 16, 1}, kErrorInvalidConfiguration},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, emu::BeginLaunch("shapeKernel", c.grid, c.block));
    EXPECT_EQ(c.expected, GetLastError());
  }
}

// Each task sleeps, then writes its number into device memory; the copy
// right after the launch must see every task's write.
TEST_F(LaunchQueueTest, CopyToHostWaitsForTheQueuedJob) {
  constexpr int kTasks = 24;
  void *block = nullptr;
  ASSERT_EQ(kSuccess, Malloc(&block, kTasks * sizeof(float)));
  ASSERT_EQ(kSuccess, Memset(block, 0xff, kTasks * sizeof(float)));
  SleepyJob job;
  job.out = static_cast<float *>(block);
  job.sleep = std::chrono::milliseconds(2);
  job.held = true;
  ASSERT_EQ(kSuccess, emu::BeginLaunch("writeKernel", {kTasks, 1, 1}, {1, 1, 1}));
  emu::Enqueue(job.Job(kTasks));
  // Held, no task can end before Enqueue returns, unless Enqueue waited.
  EXPECT_LT(job.done.load(), kTasks) << "Enqueue waited for the job";
  job.held = false;
  std::vector<float> host(kTasks, -1.0f);
  ASSERT_EQ(kSuccess, MemcpyToHost(host.data(), block, kTasks * sizeof(float)));
  EXPECT_EQ(kTasks, job.done.load());
  for (int t = 0; t < kTasks; ++t) EXPECT_EQ(static_cast<float>(t), host[t]) << t;
  EXPECT_EQ(kSuccess, Free(block));
}

// A launch waits for the job before it, and every wait of the runtime
// (synchronise, frees, reset) returns only once the job is done.
TEST_F(LaunchQueueTest, EveryWaitingOperationFinishesTheJob) {
  struct Case {
    const char *name;
    Status (*wait)();
  };
  const Case kCases[] = {
      {"Synchronize", [] { return Synchronize(); }},
      {"Free of null", [] { return Free(nullptr); }},
      {"FreeArray of null", [] { return FreeArray(nullptr); }},
      {"DeviceReset", [] { return DeviceReset(); }},
      {"ThreadExit", [] { return ThreadExit(); }},
      {"another launch",
       [] { return emu::BeginLaunch("nextKernel", {1, 1, 1}, {1, 1, 1}); }},
      {"ResetControls", [] {
         emu::ResetControls();
         return kSuccess;
       }},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    SleepyJob job;
    job.sleep = std::chrono::milliseconds(3);
    ASSERT_EQ(kSuccess, emu::BeginLaunch("sleepKernel", {8, 1, 1}, {1, 1, 1}));
    emu::Enqueue(job.Job(8));
    EXPECT_EQ(kSuccess, c.wait());
    EXPECT_EQ(8, job.done.load());
  }
}

TEST_F(LaunchQueueTest, TasksRunOnceEachOnValidSlots) {
  struct Job {
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(500);
    std::atomic<int> badSlots{0};
    static void Run(void *context, int task, int slot) {
      Job &job = *static_cast<Job *>(context);
      job.runs[task].fetch_add(1);
      if (slot < 0 || slot >= emu::Slots()) job.badSlots.fetch_add(1);
    }
  };
  EXPECT_GE(emu::Slots(), 2);
  for (bool wake : {true, false}) {  // asleep, the waiting thread runs the job alone
    for (int tasks : {0, 1, 7, 500}) {
      SCOPED_TRACE(::testing::Message() << tasks << " tasks, wake " << wake);
      Job job;
      ASSERT_EQ(kSuccess, emu::BeginLaunch("countKernel", {1, 1, 1}, {1, 1, 1}));
      emu::KernelJob kernel;
      kernel.run = &Job::Run;
      kernel.context = &job;
      kernel.tasks = tasks;
      kernel.wakeWorkers = wake;
      emu::Enqueue(kernel);
      ASSERT_EQ(kSuccess, Synchronize());
      for (int t = 0; t < 500; ++t) ASSERT_EQ(t < tasks ? 1 : 0, job.runs[t].load()) << t;
      EXPECT_EQ(0, job.badSlots.load());
    }
  }
}

// A kernel that refuses its inputs after BeginLaunch queues nothing and
// leaves the failure for GetLastError, as a failed launch does.
TEST_F(LaunchQueueTest, FailLaunchRecordsTheLastError) {
  ASSERT_EQ(kSuccess, emu::BeginLaunch("evalKernel", {1, 1, 1}, {16, 16, 1}));
  EXPECT_EQ(kErrorIllegalAddress, emu::FailLaunch(kErrorIllegalAddress));
  EXPECT_EQ(kErrorIllegalAddress, GetLastError());
  EXPECT_EQ(kSuccess, GetLastError());
}

}  // namespace
}  // namespace devrt
}  // namespace pairreg
