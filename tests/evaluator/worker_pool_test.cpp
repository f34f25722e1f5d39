// worker_pool_test.cpp -- WorkerPool runs every task of every job exactly once, on valid slots, with or without the caller.
#include "worker_pool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "memory_limit.h"

namespace pairreg {
namespace {

// Counts how often each task ran and how many calls got a slot outside 0 to slots - 1. The tests
// hand Run to the pool with a Job as context, wait, and only then read the counters. The counters
// are atomic because several threads may run tasks of one job at the same time.
struct Job {
  std::vector<std::atomic<int>> runs;
  std::atomic<int> badSlots{0};
  int slots;
  explicit Job(int count, int slots) : runs(count), slots(slots) {}
  static void Run(void *context, int task, int slot) {
    Job &job = *static_cast<Job *>(context);
    job.runs[task].fetch_add(1);
    if (slot < 0 || slot >= job.slots) job.badSlots.fetch_add(1);
  }
};

TEST(WorkerPool, RunsEveryTaskOnceInManyJobs) {
  struct Case {
    const char *name;
    int workers;
    bool wake, help;
  };
  const Case kCases[] = {
      {"one worker, caller waits", 1, true, false},
      {"one worker, caller helps", 1, true, true},
      {"three workers, caller helps", 3, true, true},
      {"workers asleep, caller does all", 2, false, true},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    WorkerPool pool(c.workers);
    // One slot per worker and one more for the caller.
    EXPECT_EQ(c.workers + 1, pool.Slots());
    for (int round = 0; round < 200; ++round) {
      // Rounds 0, 7, 14 and so on launch an empty job; the others run 1 to 37 tasks, so round 36
      // has 37 and round 37 has 1, fewer than three workers.
      const int count = round % 7 == 0 ? 0 : round % 37 + 1;
      Job job(count, pool.Slots());
      pool.Launch(&Job::Run, &job, count, c.wake);
      pool.Wait(c.help);
      for (int t = 0; t < count; ++t) ASSERT_EQ(1, job.runs[t].load()) << "task " << t;
      EXPECT_EQ(0, job.badSlots.load());
    }
  }
}

TEST(WorkerPool, ZeroWorkersStillGivesOne) {
  WorkerPool pool(0);
  EXPECT_EQ(2, pool.Slots());
  Job job(5, pool.Slots());
  pool.Launch(&Job::Run, &job, 5);
  // The caller does not help here, so the five tasks finish only if the pool made a worker despite
  // the count of 0.
  pool.Wait(false);
  for (int t = 0; t < 5; ++t) EXPECT_EQ(1, job.runs[t].load());
}

// Under a memory limit only some workers get a stack: the pool runs its jobs
// on the slots that started instead of hanging or failing. Exits 0 when every
// task ran once.
void RunAJobWithWorkersUnderAMemoryLimit() {
  const long long inUse = pairreg_test::AddressSpaceInUse();
  const rlim_t limit = static_cast<rlim_t>(inUse + (64ll << 20));
  const rlimit cap = {limit, limit};
  if (inUse <= 0 || setrlimit(RLIMIT_AS, &cap) != 0) std::exit(2);
  WorkerPool pool(256);  // 8 MB of stack each by default: most cannot start
  if (pool.Slots() > 256) std::exit(3);
  Job job(1000, pool.Slots());
  pool.Launch(&Job::Run, &job, 1000);
  pool.Wait(true);
  for (const std::atomic<int> &runs : job.runs)
    if (runs.load() != 1) std::exit(4);
  std::exit(job.badSlots.load() == 0 ? 0 : 5);
}

TEST(WorkerPool, RunsOnTheWorkersThatCouldStartUnderAMemoryLimit) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a memory limit";
#endif
  EXPECT_EXIT(RunAJobWithWorkersUnderAMemoryLimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pairreg
