// worker_pool.h -- a fixed set of worker threads that run the numbered tasks of one job at a time.
//
// Launch hands out a job of `count` numbered tasks and returns at once; the
// workers claim tasks one by one until none is left. Wait returns when every
// task of the job has finished; with `help` set the caller's thread claims
// tasks as well while it waits. Tasks run on slot 0 (the caller, in Wait) or
// slots 1 .. workers, so a task may use per-slot scratch without locking.
// One job at a time: call Wait before the next Launch and before destruction.
#ifndef PAIRREG_HOSTALIGN_WORKER_POOL_H
#define PAIRREG_HOSTALIGN_WORKER_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace pairreg {

// `requested` threads, or one per hardware thread when it is 0 or less.
int ComputingThreads(int requested);

class WorkerPool {
 public:
  using Task = void (*)(void *context, int task, int slot);

  // Starts `workers` threads (at least one); they live until destruction.
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool &) = delete;
  WorkerPool &operator=(const WorkerPool &) = delete;

  // Slots a task may run on: the caller's and one per worker.
  int Slots() const { return static_cast<int>(threads_.size()) + 1; }

  // Starts task(context, i, slot) for i = 0 .. count - 1; returns at once.
  // Without `wake` the workers are not woken: the job is for a caller that
  // will help in Wait (a worker that happens to be awake may still join).
  void Launch(Task task, void *context, int count, bool wake = true);

  // Blocks until every task of the last job has finished; with `help` the
  // caller runs unclaimed tasks meanwhile.
  void Wait(bool help);

 private:
  void StopWorkers();
  void WorkerLoop(int slot);
  void RunTasks(uint32_t generation, Task task, void *context, int count,
                int slot);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The current job, written under mutex_ by Launch only.
  uint32_t generation_ = 0;
  Task task_ = nullptr;
  void *context_ = nullptr;
  int count_ = 0;
  bool stopping_ = false;
  int sleepers_ = 0;  // workers in wake_.wait, under mutex_
  // Generation in the high half, next unclaimed task in the low half, so a
  // worker that wakes late for an old job can never claim a task of a newer one.
  std::atomic<uint64_t> claim_{0};
  std::atomic<int> finished_{0};
};

}  // namespace pairreg

#endif  // PAIRREG_HOSTALIGN_WORKER_POOL_H
