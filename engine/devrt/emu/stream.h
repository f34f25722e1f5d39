// stream.h -- stream 0 of the emulated device: at most one kernel job in flight on the worker pool, and the waits for it.
#ifndef PAIRREG_ENGINE_DEVRT_EMU_STREAM_H
#define PAIRREG_ENGINE_DEVRT_EMU_STREAM_H

#include <atomic>
#include <chrono>
#include <memory>

#include "devrt_emulation.h"

namespace pairreg {
namespace devrt {
namespace emu {

using Clock = std::chrono::steady_clock;

// One queued kernel job and the time its last task finished; that time is
// final once a wait for the queue has returned.
struct QueuedJob {
  KernelJob job;
  std::atomic<int> unfinished{0};
  Clock::time_point finish;
};

// Blocks until the queued job, if any, has finished; the calling thread
// runs its tasks meanwhile. Never call it while holding another module's
// lock: the job's tasks may take them.
void WaitForQueue();

// The calling thread's current device in *device when the list has it
// (UsableCurrentDevice), and then waits for the queue.
Status WaitForCurrentDevice(int *device);

// The job queued and not yet waited for, or null. Its finish time is final
// after the next WaitForQueue.
std::shared_ptr<const QueuedJob> UnwaitedJob();

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_EMU_STREAM_H
