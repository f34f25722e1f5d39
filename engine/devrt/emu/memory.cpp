// memory.cpp -- linear device memory, 2-D texel arrays and their channel formats.
#include <cstring>
#include <string>

#include "devices.h"
#include "operation.h"
#include "registry.h"
#include "stream.h"

namespace pairreg {
namespace devrt {

namespace {

// The largest side of a 2-D array, as a texture unit addresses it; it also
// keeps every texel index within int.
constexpr std::size_t kMaxArraySide = 65536;

std::string ArrayDetail(std::size_t width, std::size_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

Status CreateChannelDesc(ChannelDesc *desc, int x, int y, int z, int w,
                         ChannelKind kind) {
  if (desc != nullptr) {
    desc->x = x;
    desc->y = y;
    desc->z = z;
    desc->w = w;
    desc->kind = kind;
  }
  return emu::RunOperation(emu::Op::kCreateChannelDesc, "", [&]() -> Status {
    return desc == nullptr ? kErrorInvalidValue : kSuccess;
  });
}

Status Malloc(void **devicePointer, std::size_t bytes) {
  return emu::RunOperation(emu::Op::kMalloc, std::to_string(bytes), [&]() -> Status {
    if (devicePointer == nullptr) return kErrorInvalidValue;
    int device;
    const Status status = emu::UsableCurrentDevice(&device);
    if (status != kSuccess) return status;
    return emu::AddBlock(device, bytes, devicePointer);
  });
}

Status Memset(void *devicePointer, int value, std::size_t bytes) {
  return emu::RunOperation(emu::Op::kMemset, std::to_string(bytes), [&]() -> Status {
    int device;
    const Status status = emu::WaitForCurrentDevice(&device);
    if (status != kSuccess) return status;
    return emu::UseDeviceRange(devicePointer, bytes, [&](unsigned char *start) {
      std::memset(start, value, bytes);
    });
  });
}

// As the runtime does, freeing null does nothing and succeeds.
Status Free(void *devicePointer) {
  return emu::RunOperation(emu::Op::kFree, "", [&]() -> Status {
    int device;
    const Status status = emu::WaitForCurrentDevice(&device);
    if (status != kSuccess || devicePointer == nullptr) return status;
    return emu::RemoveBlock(devicePointer);
  });
}

Status MallocArray(Array *array, const ChannelDesc *desc, std::size_t width,
                   std::size_t height, unsigned /*flags*/) {
  return emu::RunOperation(emu::Op::kMallocArray, ArrayDetail(width, height), [&]() -> Status {
    if (array == nullptr || desc == nullptr) return kErrorInvalidValue;
    const int components = emu::FloatTexelComponents(*desc);
    if (components == 0 || width == 0 || height == 0 ||
        width > kMaxArraySide || height > kMaxArraySide) {
      return kErrorInvalidValue;
    }
    int device;
    const Status status = emu::UsableCurrentDevice(&device);
    if (status != kSuccess) return status;
    return emu::AddArray(device, *desc, components, width, height, array);
  });
}

// As the runtime does, freeing null does nothing and succeeds.
Status FreeArray(Array array) {
  return emu::RunOperation(emu::Op::kFreeArray, "", [&]() -> Status {
    int device;
    const Status status = emu::WaitForCurrentDevice(&device);
    if (status != kSuccess || array == nullptr) return status;
    return emu::RemoveArray(array);
  });
}

}  // namespace devrt
}  // namespace pairreg
