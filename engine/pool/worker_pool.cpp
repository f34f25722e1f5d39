// worker_pool.cpp -- the worker threads, the task claims and the wait for a job's end.
#include "worker_pool.h"

#include <system_error>

namespace pairreg {

namespace {
// Launch publishes a job under the mutex, and workers that see a new generation copy it and take
// task numbers from one atomic word without the lock. Finished tasks are counted separately, since
// the last claim comes before the last task ends. Whoever completes the count signals done_, where
// Wait sleeps after a short spell of polling.
constexpr int kLooksBeforeSleep = 64;
}  // namespace

int ComputingThreads(int requested) {
  if (requested > 0) return requested;
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

WorkerPool::WorkerPool(int workers) {
  if (workers < 1) workers = 1;
  threads_.reserve(workers);
  try {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { WorkerLoop(i + 1); });
  } catch (const std::system_error &failure) {
    // Under a memory limit a worker may get no stack (EAGAIN): the job runs on
    // the slots that did start, to the same results, since no result depends
    // on the number of slots. Anything else ends the workers already waiting
    // on our members before they are destroyed.
    if (failure.code() == std::errc::resource_unavailable_try_again) return;
    StopWorkers();
    throw;
  }
}

WorkerPool::~WorkerPool() { StopWorkers(); }

void WorkerPool::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread &t : threads_) t.join();
  threads_.clear();
}

void WorkerPool::Launch(Task task, void *context, int count, bool wake) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    task_ = task;
    context_ = context;
    count_ = count;
    finished_.store(0, std::memory_order_relaxed);
    claim_.store(static_cast<uint64_t>(generation_) << 32,
                 std::memory_order_release);
    wake = wake && sleepers_ > 0;
  }
  if (wake) wake_.notify_all();
}

void WorkerPool::Wait(bool help) {
  // Only the caller writes the job fields, so it may read them unlocked.
  if (help) RunTasks(generation_, task_, context_, count_, 0);
  // A worker's last task usually ends within microseconds: look a few times
  // before paying for a sleep and a wake-up.
  for (int look = 0; look < kLooksBeforeSleep; ++look) {
    if (finished_.load(std::memory_order_acquire) == count_) return;
    std::this_thread::yield();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] {
    return finished_.load(std::memory_order_acquire) == count_;
  });
}

void WorkerPool::WorkerLoop(int slot) {
  uint32_t seen = 0;
  for (;;) {
    uint32_t generation;
    Task task;
    void *context;
    int count;
    // A search launches its next job a few microseconds after the last one
    // ended: look for it a while before sleeping, which costs both the
    // caller's wake-up call and our own wake-up delay on every job.
    for (int look = 0; look < kLooksBeforeSleep; ++look) {
      if (static_cast<uint32_t>(claim_.load(std::memory_order_acquire) >> 32) != seen) break;
      std::this_thread::yield();
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++sleepers_;
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      --sleepers_;
      if (stopping_) return;
      seen = generation = generation_;
      task = task_;
      context = context_;
      count = count_;
    }
    RunTasks(generation, task, context, count, slot);
  }
}

void WorkerPool::RunTasks(uint32_t generation, Task task, void *context,
                          int count, int slot) {
  for (;;) {
    uint64_t claim = claim_.load(std::memory_order_acquire);
    uint32_t index;
    // A failed exchange reloads claim, so generation and index must both be tested again before
    // the next try.
    do {
      index = static_cast<uint32_t>(claim);
      if (static_cast<uint32_t>(claim >> 32) != generation ||
          index >= static_cast<uint32_t>(count)) {
        return;
      }
    } while (!claim_.compare_exchange_weak(claim, claim + 1,
                                           std::memory_order_acq_rel));
    task(context, static_cast<int>(index), slot);
    if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
      // Taking the mutex keeps this signal from falling between Wait's check of the count and its
      // sleep, where it would be lost.
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_all();
    }
  }
}

}  // namespace pairreg
