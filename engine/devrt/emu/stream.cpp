// stream.cpp -- kernel launches queued on the worker pool, the waits for them and the launch checks.
#include "stream.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "devices.h"
#include "operation.h"
#include "worker_pool.h"

namespace pairreg {
namespace devrt {
namespace emu {

namespace {

constexpr std::uint64_t kMaxBlockThreads = 1024;

// The caller's thread helps in every wait, so the pool leaves it one core.
int WorkerCount() {
  return std::max(1, ComputingThreads(0) - 1);
}

class Stream {
 public:
  Stream() : pool_(WorkerCount()) {}

  int Slots() const { return pool_.Slots(); }

  void Wait() {
    std::lock_guard<std::mutex> lock(mutex_);
    WaitLocked();
  }

  void Enqueue(const KernelJob &job) {
    std::lock_guard<std::mutex> lock(mutex_);
    WaitLocked();  // the pool runs one job at a time
    queued_ = std::make_shared<QueuedJob>();
    queued_->job = job;
    if (job.tasks <= 0 || job.run == nullptr) {
      queued_->finish = Clock::now();
      return;
    }
    queued_->unfinished.store(job.tasks, std::memory_order_relaxed);
    pool_.Launch(&Stream::RunTask, queued_.get(), job.tasks, job.wakeWorkers);
    unwaited_ = true;
  }

  std::shared_ptr<const QueuedJob> Unwaited() {
    std::lock_guard<std::mutex> lock(mutex_);
    return unwaited_ ? queued_ : nullptr;
  }

 private:
  void WaitLocked() {
    if (!unwaited_) return;
    pool_.Wait(true);
    unwaited_ = false;
  }

  // The task that finishes last stamps the job's end; the pool's wait
  // orders that stamp before any reader that waited for the job.
  static void RunTask(void *context, int task, int slot) {
    QueuedJob &queued = *static_cast<QueuedJob *>(context);
    queued.job.run(queued.job.context, task, slot);
    if (queued.unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      queued.finish = Clock::now();
    }
  }

  std::mutex mutex_;
  WorkerPool pool_;
  std::shared_ptr<QueuedJob> queued_;  // kept until the next job replaces it
  bool unwaited_ = false;
};

// Never destroyed: the workers must outlive every static that a late call
// at exit might reach.
Stream &TheStream() {
  static Stream &stream = *new Stream;
  return stream;
}

bool ValidShape(Dim3 grid, Dim3 block) {
  if (grid.x == 0 || grid.y == 0 || grid.z == 0) return false;
  if (block.x == 0 || block.y == 0 || block.z == 0) return false;
  const std::uint64_t threads = static_cast<std::uint64_t>(block.x) * block.y;
  return threads <= kMaxBlockThreads && threads * block.z <= kMaxBlockThreads;
}

}  // namespace

void WaitForQueue() { TheStream().Wait(); }

Status WaitForCurrentDevice(int *device) {
  const Status status = UsableCurrentDevice(device);
  if (status == kSuccess) WaitForQueue();
  return status;
}

std::shared_ptr<const QueuedJob> UnwaitedJob() { return TheStream().Unwaited(); }

Status BeginLaunch(const char *kernelName, Dim3 grid, Dim3 block) {
  return RunOperation(Op::kLaunch, kernelName ? kernelName : "", [&]() -> Status {
    int device;
    const Status status = UsableCurrentDevice(&device);
    if (status != kSuccess) return status;
    if (!ValidShape(grid, block)) return kErrorInvalidConfiguration;
    WaitForQueue();
    return kSuccess;
  });
}

void Enqueue(const KernelJob &job) { TheStream().Enqueue(job); }

Status FailLaunch(Status status) { return Fail(status); }

int Slots() { return TheStream().Slots(); }

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg
