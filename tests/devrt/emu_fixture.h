// emu_fixture.h -- a clean emulated runtime for every test, and checks that each test releases what it allocated.
#ifndef PAIRREG_TESTS_DEVRT_EMU_FIXTURE_H
#define PAIRREG_TESTS_DEVRT_EMU_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devrt_emulation.h"

namespace pairreg_test {

class EmuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pairreg::devrt::emu::ResetControls();
    pairreg::devrt::DeviceReset();
    pairreg::devrt::emu::ResetControls();
  }
  // Device 0 is the only device after ResetControls; anything left on
  // another device is a leak of the test itself.
  void TearDown() override {
    pairreg::devrt::emu::ResetControls();
    pairreg::devrt::DeviceReset();
    EXPECT_EQ(0u, pairreg::devrt::emu::LiveAllocations());
    pairreg::devrt::emu::ResetControls();
  }
};

// A kernel job whose tasks each wait while `held` (a minute at most, so
// that a runtime that waits for the job where it must not fails the test
// rather than hangs it), sleep `sleep`, then write their number into
// out[task] (device memory) and count themselves.
struct SleepyJob {
  float *out = nullptr;
  std::chrono::milliseconds sleep{0};
  std::atomic<bool> held{false};
  std::atomic<int> done{0};

  static void Run(void *context, int task, int /*slot*/) {
    SleepyJob &job = *static_cast<SleepyJob *>(context);
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (job.held.load() && std::chrono::steady_clock::now() < guard) std::this_thread::yield();
    std::this_thread::sleep_for(job.sleep);
    if (job.out != nullptr) job.out[task] = static_cast<float>(task);
    job.done.fetch_add(1);
  }

  pairreg::devrt::emu::KernelJob Job(int tasks) {
    pairreg::devrt::emu::KernelJob job;
    job.run = &SleepyJob::Run;
    job.context = this;
    job.tasks = tasks;
    return job;
  }
};

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_DEVRT_EMU_FIXTURE_H
