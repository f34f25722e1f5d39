// devrt.h -- the device runtime layer: every device operation the engine and the rotation benchmark make.
//
// One small interface, two backends chosen at build time: the CUDA runtime
// (a real GPU) and a host emulation (device memory in host memory, kernels
// on a worker pool), so that the same host code runs, with the same status
// tests and messages, on machines without a GPU.
//
// Conventions, as the CUDA runtime keeps them:
//  - Every operation returns a Status, 0 on success. A failing operation
//    also records its status as the calling thread's last error, which
//    GetLastError returns and clears.
//  - There is one stream, stream 0. A kernel launch is queued and returns at
//    once; copies into and out of device memory, frees, event waits and
//    Synchronize wait for the queued work first, so work runs in the order
//    it was issued.
//  - Textures are program-wide records (Texture below) whose four settings
//    the caller writes before binding; a kernel launch takes the records and
//    reads through what was bound last.
#ifndef PAIRREG_ENGINE_DEVRT_H
#define PAIRREG_ENGINE_DEVRT_H

#include <cstddef>

namespace pairreg {
namespace devrt {

using Status = int;
constexpr Status kSuccess = 0;

// Launch shape, as CUDA's dim3.
struct Dim3 {
  unsigned x = 1, y = 1, z = 1;
};

struct DeviceProperties {
  char name[256];
  int multiProcessorCount;
};

// Channel format of a 2-D array's texels: bits per component, float kind.
enum ChannelKind { kChannelSigned = 0, kChannelUnsigned = 1, kChannelFloat = 2 };
struct ChannelDesc {
  int x = 0, y = 0, z = 0, w = 0;
  ChannelKind kind = kChannelFloat;
};

// Backend-owned objects, only ever handled by pointer.
struct DeviceArray;
struct DeviceEvent;
using Array = DeviceArray *;
using Event = DeviceEvent *;

// Texture settings, with the runtime's numbering.
enum AddressMode { kAddressWrap = 0, kAddressClamp = 1 };
enum FilterMode { kFilterPoint = 0, kFilterLinear = 1 };

// A program-wide texture: the four settings (created unnormalised, point
// filtered and clamped), and what BindTextureToArray last bound. Kernels
// read only through bound textures; `name` labels the record in traces.
struct Texture {
  explicit Texture(const char *label) : name(label) {}
  const char *name;
  int normalized = 0;
  int filterMode = kFilterPoint;
  int addressMode[2] = {kAddressClamp, kAddressClamp};
  // Bound state, written by BindTextureToArray only.
  Array array = nullptr;
  ChannelDesc desc;
  unsigned long long object = 0;  // the CUDA backend's texture object
};

// --- Devices ---------------------------------------------------------------
Status GetDeviceCount(int *count);
Status GetDeviceProperties(DeviceProperties *properties, int device);
Status SetDevice(int device);

// --- Events (stream 0) -----------------------------------------------------
Status EventCreate(Event *event);
Status EventRecord(Event event);
Status EventSynchronize(Event event);
// Milliseconds between two recorded events.
Status EventElapsedTime(float *milliseconds, Event start, Event stop);

// --- Memory ----------------------------------------------------------------
// A texel format of the given component bits and kind. The description is
// written whatever the status says.
Status CreateChannelDesc(ChannelDesc *desc, int x, int y, int z, int w,
                         ChannelKind kind);
Status Malloc(void **devicePointer, std::size_t bytes);
Status Memset(void *devicePointer, int value, std::size_t bytes);
Status Free(void *devicePointer);
// A width x height array of `desc` texels (flags as the runtime takes them).
Status MallocArray(Array *array, const ChannelDesc *desc, std::size_t width,
                   std::size_t height, unsigned flags = 0);
Status FreeArray(Array array);
// Overwrites the array from a row-major host buffer, starting at texel
// (xOffset, yOffset) of row-major order; `bytes` must fit the array.
Status MemcpyToArray(Array array, std::size_t xOffset, std::size_t yOffset,
                     const void *hostSource, std::size_t bytes);
// Device to host; waits for the queued work first.
Status MemcpyToHost(void *hostDestination, const void *deviceSource,
                    std::size_t bytes);

// --- Textures ----------------------------------------------------------------
// Binds `array` to `texture` with the texture's current settings.
Status BindTextureToArray(Texture *texture, Array array,
                          const ChannelDesc *desc);

// --- Errors and the device as a whole ---------------------------------------
// The calling thread's last error, which this call clears.
Status GetLastError();
// Waits until all queued device work is done.
Status Synchronize();
// Releases every allocation, array and event of the current device.
Status DeviceReset();
// The older spelling of DeviceReset, kept for the benchmark's exit.
Status ThreadExit();
// A printable text for any status.
const char *GetErrorString(Status status);

}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_H
