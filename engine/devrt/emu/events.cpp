// events.cpp -- timing events on stream 0: a record completes when the work queued before it does.
#include <algorithm>
#include <chrono>

#include "devices.h"
#include "operation.h"
#include "registry.h"
#include "stream.h"

namespace pairreg {
namespace devrt {

namespace {

// When a recorded event completed: not before its record, and not before
// the job queued ahead of it finished. Final once the queue was waited for.
emu::Clock::time_point CompletionTime(const DeviceEvent &event) {
  if (!event.after) return event.recordedAt;
  return std::max(event.recordedAt, event.after->finish);
}

// The completion time of `event` in *time: kErrorInvalidResourceHandle for
// an unknown event, kErrorInvalidValue for one never recorded.
Status ReadCompletion(Event event, emu::Clock::time_point *time) {
  bool recorded = false;
  const bool live = emu::UseEvent(event, [&](DeviceEvent &e) {
    recorded = e.recorded;
    if (recorded) *time = CompletionTime(e);
  });
  if (!live) return kErrorInvalidResourceHandle;
  return recorded ? kSuccess : kErrorInvalidValue;
}

}  // namespace

Status EventCreate(Event *event) {
  return emu::RunOperation(emu::Op::kEventCreate, "", [&]() -> Status {
    if (event == nullptr) return kErrorInvalidValue;
    int device;
    const Status status = emu::UsableCurrentDevice(&device);
    if (status != kSuccess) return status;
    return emu::AddEvent(device, event);
  });
}

// Never waits: the host goes on while the queued job runs, as with a GPU.
Status EventRecord(Event event) {
  return emu::RunOperation(emu::Op::kEventRecord, "", [&]() -> Status {
    int device;
    const Status status = emu::UsableCurrentDevice(&device);
    if (status != kSuccess) return status;
    // Taken before the registry's lock: the stream's lock is never taken
    // inside it.
    const std::shared_ptr<const emu::QueuedJob> after = emu::UnwaitedJob();
    const emu::Clock::time_point now = emu::Clock::now();
    const bool live = emu::UseEvent(event, [&](DeviceEvent &e) {
      e.recorded = true;
      e.recordedAt = now;
      e.after = after;
    });
    return live ? kSuccess : kErrorInvalidResourceHandle;
  });
}

Status EventSynchronize(Event event) {
  return emu::RunOperation(emu::Op::kEventSynchronize, "", [&]() -> Status {
    int device;
    const Status status = emu::WaitForCurrentDevice(&device);
    if (status != kSuccess) return status;
    return emu::UseEvent(event, [](DeviceEvent &) {}) ? kSuccess
                                                      : kErrorInvalidResourceHandle;
  });
}

Status EventElapsedTime(float *milliseconds, Event start, Event stop) {
  return emu::RunOperation(emu::Op::kEventElapsedTime, "", [&]() -> Status {
    if (milliseconds == nullptr) return kErrorInvalidValue;
    int device;
    Status status = emu::WaitForCurrentDevice(&device);
    if (status != kSuccess) return status;
    emu::Clock::time_point begin, end;
    status = ReadCompletion(start, &begin);
    if (status == kSuccess) status = ReadCompletion(stop, &end);
    if (status != kSuccess) return status;
    *milliseconds = std::chrono::duration<float, std::milli>(end - begin).count();
    return kSuccess;
  });
}

}  // namespace devrt
}  // namespace pairreg
