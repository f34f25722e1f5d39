// copies.cpp -- copies from the host into arrays and from linear device memory back to the host, each checked against its buffer.
#include <cstring>
#include <string>

#include "devices.h"
#include "operation.h"
#include "registry.h"
#include "stream.h"

namespace pairreg {
namespace devrt {

namespace {

// Where the copy into `array` starts, in bytes, when it fits; else false.
bool ArrayCopyStart(const DeviceArray &array, std::size_t xOffset,
                    std::size_t yOffset, std::size_t bytes, std::size_t *start) {
  if (xOffset >= array.width || yOffset >= array.height) return false;
  const std::size_t texel = yOffset * array.width + xOffset;
  *start = texel * array.components * sizeof(float);
  return bytes <= array.bytes - *start;
}

}  // namespace

Status MemcpyToArray(Array array, std::size_t xOffset, std::size_t yOffset,
                     const void *hostSource, std::size_t bytes) {
  return emu::RunOperation(emu::Op::kMemcpyToArray, std::to_string(bytes), [&]() -> Status {
    if (hostSource == nullptr && bytes > 0) return kErrorInvalidValue;
    int device;
    const Status status = emu::WaitForCurrentDevice(&device);
    if (status != kSuccess) return status;
    bool fits = false;
    const bool live = emu::UseArray(array, [&](DeviceArray &a) {
      std::size_t start;
      fits = ArrayCopyStart(a, xOffset, yOffset, bytes, &start);
      if (fits && bytes > 0) {
        std::memcpy(reinterpret_cast<unsigned char *>(a.texels) + start, hostSource, bytes);
      }
    });
    return live && fits ? kSuccess : kErrorInvalidValue;
  });
}

Status MemcpyToHost(void *hostDestination, const void *deviceSource,
                    std::size_t bytes) {
  return emu::RunOperation(emu::Op::kMemcpyToHost, std::to_string(bytes), [&]() -> Status {
    if (hostDestination == nullptr && bytes > 0) return kErrorInvalidValue;
    int device;
    const Status status = emu::WaitForCurrentDevice(&device);
    if (status != kSuccess) return status;
    return emu::UseDeviceRange(deviceSource, bytes, [&](unsigned char *start) {
      if (bytes > 0) std::memcpy(hostDestination, start, bytes);
    });
  });
}

}  // namespace devrt
}  // namespace pairreg
