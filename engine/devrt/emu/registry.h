// registry.h -- every live allocation, array and event of the emulated devices, so that none is used after it is freed and a reset releases them all.
//
// Handles are looked up, never dereferenced, before they are known to be
// live: an unknown or freed pointer gives a status, not a crash. The
// registry's lock is held while a callback below runs, so a callback must
// not call back into the registry.
#ifndef PAIRREG_ENGINE_DEVRT_EMU_REGISTRY_H
#define PAIRREG_ENGINE_DEVRT_EMU_REGISTRY_H

#include <cstddef>
#include <functional>
#include <memory>

#include "stream.h"

namespace pairreg {
namespace devrt {

struct DeviceArray {
  int device;
  ChannelDesc desc;
  int components;
  std::size_t width, height;
  std::size_t bytes;
  float *texels;  // owned by the registry
};

struct DeviceEvent {
  int device;
  bool recorded = false;
  emu::Clock::time_point recordedAt;
  // The job queued before the record: the event completes when it does.
  std::shared_ptr<const emu::QueuedJob> after;
};

namespace emu {

// a * b in *product, false when it overflows.
bool MultiplyBytes(std::size_t a, std::size_t b, std::size_t *product);

// Linear memory: `bytes` zeroed bytes on `device`.
Status AddBlock(int device, std::size_t bytes, void **block);
// kErrorInvalidValue unless `block` is the start of a live block.
Status RemoveBlock(void *block);
// Runs use(start) when [pointer, pointer + bytes) lies in one live block;
// kErrorInvalidValue otherwise.
Status UseDeviceRange(const void *pointer, std::size_t bytes,
                      const std::function<void(unsigned char *)> &use);

// A zeroed width x height array of `components` floats a texel.
Status AddArray(int device, const ChannelDesc &desc, int components,
                std::size_t width, std::size_t height, Array *array);
// kErrorInvalidValue unless `array` is live.
Status RemoveArray(Array array);
// Runs use(array) and returns true when `array` is live.
bool UseArray(Array array, const std::function<void(DeviceArray &)> &use);

Status AddEvent(int device, Event *event);
// Runs use(event) and returns true when `event` is live.
bool UseEvent(Event event, const std::function<void(DeviceEvent &)> &use);

// Frees every block, array and event of `device`.
void ReleaseDevice(int device);

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_EMU_REGISTRY_H
