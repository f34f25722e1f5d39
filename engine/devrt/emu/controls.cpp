// controls.cpp -- call counts, armed failures and the operation trace that tests steer and read.
#include "controls.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "devices.h"
#include "last_error.h"
#include "stream.h"

namespace pairreg {
namespace devrt {
namespace emu {

namespace {

constexpr int kOpCount = static_cast<int>(Op::kThreadExit) + 1;

struct Injection {
  Op op;
  std::uint64_t nthCall;
  InjectedFailure failure;
};

struct Controls {
  std::mutex mutex;
  std::array<std::uint64_t, kOpCount> calls{};
  std::vector<Injection> injections;
  // Programs that never use a control must not grow a trace for ever (the
  // driver registers pairs in an endless loop), so tracing starts with the
  // first control a test uses.
  bool tracing = false;
  std::vector<TraceEntry> trace;
};

// Never destroyed: worker threads and exit handlers may still make calls
// while static objects are torn down.
Controls &TheControls() {
  static Controls &controls = *new Controls;
  return controls;
}

}  // namespace

const char *OpName(Op op) {
  switch (op) {
    case Op::kGetDeviceCount: return "GetDeviceCount";
    case Op::kGetDeviceProperties: return "GetDeviceProperties";
    case Op::kSetDevice: return "SetDevice";
    case Op::kEventCreate: return "EventCreate";
    case Op::kEventRecord: return "EventRecord";
    case Op::kEventSynchronize: return "EventSynchronize";
    case Op::kEventElapsedTime: return "EventElapsedTime";
    case Op::kCreateChannelDesc: return "CreateChannelDesc";
    case Op::kMalloc: return "Malloc";
    case Op::kMemset: return "Memset";
    case Op::kFree: return "Free";
    case Op::kMallocArray: return "MallocArray";
    case Op::kFreeArray: return "FreeArray";
    case Op::kMemcpyToArray: return "MemcpyToArray";
    case Op::kMemcpyToHost: return "MemcpyToHost";
    case Op::kBindTextureToArray: return "BindTextureToArray";
    case Op::kLaunch: return "Launch";
    case Op::kGetLastError: return "GetLastError";
    case Op::kSynchronize: return "Synchronize";
    case Op::kDeviceReset: return "DeviceReset";
    case Op::kThreadExit: return "ThreadExit";
  }
  return "unknown operation";
}

InjectedFailure EnterCall(Op op, std::string detail) {
  Controls &c = TheControls();
  std::lock_guard<std::mutex> lock(c.mutex);
  const std::uint64_t call = ++c.calls[static_cast<int>(op)];
  if (c.tracing) c.trace.push_back(TraceEntry{op, std::move(detail)});
  for (const Injection &injection : c.injections) {
    if (injection.op == op && injection.nthCall == call) return injection.failure;
  }
  return InjectedFailure{};
}

void ClearInjectionsAndTrace() {
  Controls &c = TheControls();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.calls.fill(0);
  c.injections.clear();
  c.trace.clear();
  c.tracing = true;
}

void InjectFailure(Op op, int nthCall, Status status, FailureEffect effect) {
  if (nthCall < 1) return;  // a call that never comes
  Controls &c = TheControls();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.tracing = true;
  c.injections.push_back(Injection{op, static_cast<std::uint64_t>(nthCall),
                                   InjectedFailure{status, effect}});
}

std::vector<TraceEntry> Trace() {
  Controls &c = TheControls();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.trace;
}

void ClearTrace() {
  Controls &c = TheControls();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.trace.clear();
  c.tracing = true;
}

void ResetControls() {
  WaitForQueue();
  RestoreDefaultDevices();
  ClearInjectionsAndTrace();
  TakeLastError();
}

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg
