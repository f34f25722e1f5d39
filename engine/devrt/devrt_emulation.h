// devrt_emulation.h -- the host emulation backend's own side: simulated devices, fault injection, the operation trace, and what emulated kernels use.
//
// Only the emulation backend has these. Tests use the controls to choose
// the devices the runtime reports, to make the n-th call of an operation
// fail, and to read back the operations made, in order. Emulated kernels
// use the launch queue, the array views and the texture fetches.
#ifndef PAIRREG_ENGINE_DEVRT_EMULATION_H
#define PAIRREG_ENGINE_DEVRT_EMULATION_H

#include <cstddef>
#include <string>
#include <vector>

#include "devrt.h"

namespace pairreg {
namespace devrt {

// The emulation's nonzero statuses; the numbers are the CUDA runtime's.
enum EmulatedStatus : Status {
  kErrorInvalidValue = 1,
  kErrorMemoryAllocation = 2,
  kErrorInitialization = 3,
  kErrorInvalidConfiguration = 9,
  kErrorNoDevice = 100,
  kErrorInvalidDevice = 101,
  kErrorInvalidResourceHandle = 400,
  kErrorIllegalAddress = 700,
  kErrorLaunchFailure = 719,
  kErrorUnknown = 999,
};

namespace emu {

// Every operation of devrt.h that can be traced or made to fail.
enum class Op {
  kGetDeviceCount,
  kGetDeviceProperties,
  kSetDevice,
  kEventCreate,
  kEventRecord,
  kEventSynchronize,
  kEventElapsedTime,
  kCreateChannelDesc,
  kMalloc,
  kMemset,
  kFree,
  kMallocArray,
  kFreeArray,
  kMemcpyToArray,
  kMemcpyToHost,
  kBindTextureToArray,
  kLaunch,
  kGetLastError,
  kSynchronize,
  kDeviceReset,
  kThreadExit,
};

// The operation's name as devrt.h spells it ("MallocArray", "Launch", ...).
const char *OpName(Op op);

// --- Controls for tests -------------------------------------------------------

// The devices the runtime reports, one multiprocessor count each; an empty
// list reports no device (count 0, success). Default: one device.
void SetDevices(const std::vector<int> &multiprocessorCounts);

// The calling thread's current device (SetDevice's effect; 0 at first).
int CurrentDevice();

// What an injected failure does besides returning its status.
enum class FailureEffect {
  kOperationFails,  // nothing is done, and the status becomes the last error
  kStatusOnly,      // the operation is done; only its result says otherwise
};

// Makes the `nthCall`-th call (counted from 1 since the last ResetControls)
// of `op` return `status`. Several injections may be armed at once.
void InjectFailure(Op op, int nthCall, Status status,
                   FailureEffect effect = FailureEffect::kOperationFails);

// One traced operation: what, and a detail: the bytes of Malloc, Memset
// and the copies, "WxH" of MallocArray, the texture's name of
// BindTextureToArray, the kernel's name of Launch, the device of
// SetDevice and GetDeviceProperties; empty otherwise.
struct TraceEntry {
  Op op;
  std::string detail;
};

// Operations made since the last ResetControls or ClearTrace, in order.
// Tracing starts with the first ResetControls, ClearTrace or InjectFailure,
// so that a program that never looks at the trace does not grow it.
std::vector<TraceEntry> Trace();
void ClearTrace();

// Back to the defaults: one device, no injections, call counts at zero, an
// empty trace, no last error and device 0 current on the calling thread.
// Waits for queued work.
void ResetControls();

// Device allocations (linear memory and arrays) held right now.
std::size_t LiveAllocations();

// --- For emulated kernels -------------------------------------------------------

// A kernel's work: `tasks` numbered tasks, run on the worker pool as
// run(context, task, slot), each slot on one thread at a time. `context`
// must stay valid until the work is done.
struct KernelJob {
  void (*run)(void *context, int task, int slot) = nullptr;
  void *context = nullptr;
  int tasks = 0;
  // False for work so small that waking the workers costs more than it
  // saves: the thread that waits for it runs it alone (a worker that is
  // awake anyway may still join).
  bool wakeWorkers = true;
};

// First half of a launch: counts and traces it, applies an injected
// failure and checks the shape (no dimension 0, at most 1024 threads a
// block), recording a failure as the last error. On success every earlier
// piece of work has finished, so the kernel may read its inputs at once;
// it then hands its job to Enqueue, which returns without waiting.
Status BeginLaunch(const char *kernelName, Dim3 grid, Dim3 block);
void Enqueue(const KernelJob &job);

// For a kernel that finds its inputs unusable after BeginLaunch (a texture
// not bound to a live array, a result range outside device memory):
// records `status` as the calling thread's last error and returns it;
// nothing is queued.
Status FailLaunch(Status status);

// Slots a job's tasks may run on: run() sees slot < Slots().
int Slots();

// The texels of a live array: width x height texels of `desc`, row-major,
// components interleaved. False for an array that is not (or no longer)
// allocated.
struct ArrayView {
  const float *texels = nullptr;
  std::size_t width = 0, height = 0;
  ChannelDesc desc;
};
bool ViewArray(Array array, ArrayView *view);

// 1, 2 or 4 for the texel formats an array holds (32-bit float
// components); 0 for any other.
int FloatTexelComponents(const ChannelDesc &desc);

// True when [pointer, pointer + bytes) lies inside one live Malloc block.
bool IsDeviceRange(const void *pointer, std::size_t bytes);

// A fetch through a bound texture of float texels with its settings
// (normalised coordinates, point or linear filter, wrap or clamp), as a
// texture unit does it: linear weights held with 8 fractional bits, wrap
// taken modulo the size (normalised coordinates only; unnormalised
// coordinates always clamp). Components beyond the texel's are 0.
struct Texel {
  float x = 0.0f, y = 0.0f;
};
Texel Fetch(const Texture &texture, const ArrayView &view, float u, float v);

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_EMULATION_H
