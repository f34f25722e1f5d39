// registry.cpp -- the live blocks, arrays and events of every emulated device, and the memory each device holds.
#include "registry.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "devrt_emulation.h"

namespace pairreg {
namespace devrt {
namespace emu {

namespace {

// What one emulated device holds at most, as a modest GPU would; a request
// beyond it fails with a status instead of asking the host for it.
constexpr std::size_t kDeviceMemoryBytes = std::size_t{16} << 30;

struct FreeBytes {
  void operator()(unsigned char *bytes) const { std::free(bytes); }
};
using HostBytes = std::unique_ptr<unsigned char, FreeBytes>;

struct Block {
  int device;
  std::size_t bytes;
  HostBytes data;
};

struct ArrayRecord {
  DeviceArray array;
  HostBytes data;
};

struct Registry {
  std::mutex mutex;
  std::map<std::uintptr_t, Block> blocks;  // ordered, to find the block around a pointer
  std::map<Array, std::unique_ptr<ArrayRecord>> arrays;
  std::map<Event, std::unique_ptr<DeviceEvent>> events;
  std::map<int, std::size_t> bytesHeld;  // per device
};

// Never destroyed: jobs still queued at exit may read device memory.
Registry &TheRegistry() {
  static Registry &registry = *new Registry;
  return registry;
}

std::uintptr_t Address(const void *pointer) {
  return reinterpret_cast<std::uintptr_t>(pointer);
}

// Zeroed host memory for a device allocation of `bytes`, counted against
// the device; at least one byte, so that every allocation has its own
// address. Call with the registry locked.
Status Reserve(Registry &r, int device, std::size_t bytes, HostBytes *data) {
  std::size_t &held = r.bytesHeld[device];
  if (bytes > kDeviceMemoryBytes - held) return kErrorMemoryAllocation;
  data->reset(static_cast<unsigned char *>(std::calloc(bytes > 0 ? bytes : 1, 1)));
  if (!*data) return kErrorMemoryAllocation;
  held += bytes;
  return kSuccess;
}

void Unreserve(Registry &r, int device, std::size_t bytes) {
  r.bytesHeld[device] -= bytes;
}

// The live block that holds [pointer, pointer + bytes), or null.
Block *BlockAround(Registry &r, const void *pointer, std::size_t bytes) {
  const std::uintptr_t address = Address(pointer);
  auto after = r.blocks.upper_bound(address);
  if (after == r.blocks.begin()) return nullptr;
  Block &block = std::prev(after)->second;
  const std::size_t offset = address - std::prev(after)->first;
  if (offset > block.bytes || bytes > block.bytes - offset) return nullptr;
  return &block;
}

// Runs use(record) on the live record of `handle` in one of the registry's
// maps; false when there is none.
template <typename Handle, typename Record, typename Use>
bool UseLive(std::map<Handle, std::unique_ptr<Record>> Registry::*records,
             Handle handle, const Use &use) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto &map = r.*records;
  auto it = map.find(handle);
  if (it == map.end()) return false;
  use(*it->second);
  return true;
}

template <typename Map, typename DeviceOf>
void EraseDevice(Map &map, int device, DeviceOf deviceOf) {
  for (auto it = map.begin(); it != map.end();) {
    if (deviceOf(it->second) == device) {
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

bool MultiplyBytes(std::size_t a, std::size_t b, std::size_t *product) {
  return !__builtin_mul_overflow(a, b, product);
}

int FloatTexelComponents(const ChannelDesc &desc) {
  if (desc.kind != kChannelFloat || desc.x != 32) return 0;
  if (desc.y == 0 && desc.z == 0 && desc.w == 0) return 1;
  if (desc.y == 32 && desc.z == 0 && desc.w == 0) return 2;
  if (desc.y == 32 && desc.z == 32 && desc.w == 32) return 4;
  return 0;
}

Status AddBlock(int device, std::size_t bytes, void **block) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  HostBytes data;
  const Status status = Reserve(r, device, bytes, &data);
  if (status != kSuccess) return status;
  *block = data.get();
  const std::uintptr_t address = Address(data.get());
  r.blocks.emplace(address, Block{device, bytes, std::move(data)});
  return kSuccess;
}

Status RemoveBlock(void *block) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.blocks.find(Address(block));
  if (it == r.blocks.end()) return kErrorInvalidValue;
  Unreserve(r, it->second.device, it->second.bytes);
  r.blocks.erase(it);
  return kSuccess;
}

Status UseDeviceRange(const void *pointer, std::size_t bytes,
                      const std::function<void(unsigned char *)> &use) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (BlockAround(r, pointer, bytes) == nullptr) return kErrorInvalidValue;
  // The pointer lies in a block this registry handed out, so it may be written through.
  use(static_cast<unsigned char *>(const_cast<void *>(pointer)));
  return kSuccess;
}

Status AddArray(int device, const ChannelDesc &desc, int components,
                std::size_t width, std::size_t height, Array *array) {
  std::size_t texels, bytes;
  if (!MultiplyBytes(width, height, &texels) ||
      !MultiplyBytes(texels, static_cast<std::size_t>(components) * sizeof(float), &bytes)) {
    return kErrorMemoryAllocation;
  }
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto record = std::make_unique<ArrayRecord>();
  const Status status = Reserve(r, device, bytes, &record->data);
  if (status != kSuccess) return status;
  record->array = DeviceArray{device, desc, components, width, height, bytes,
                              reinterpret_cast<float *>(record->data.get())};
  *array = &record->array;
  r.arrays.emplace(*array, std::move(record));
  return kSuccess;
}

Status RemoveArray(Array array) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.arrays.find(array);
  if (it == r.arrays.end()) return kErrorInvalidValue;
  Unreserve(r, it->second->array.device, it->second->array.bytes);
  r.arrays.erase(it);
  return kSuccess;
}

bool UseArray(Array array, const std::function<void(DeviceArray &)> &use) {
  return UseLive(&Registry::arrays, array, [&](ArrayRecord &a) { use(a.array); });
}

Status AddEvent(int device, Event *event) {
  auto record = std::make_unique<DeviceEvent>();
  record->device = device;
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  *event = record.get();
  r.events.emplace(*event, std::move(record));
  return kSuccess;
}

bool UseEvent(Event event, const std::function<void(DeviceEvent &)> &use) {
  return UseLive(&Registry::events, event, use);
}

void ReleaseDevice(int device) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  EraseDevice(r.blocks, device, [](const Block &b) { return b.device; });
  EraseDevice(r.arrays, device,
              [](const std::unique_ptr<ArrayRecord> &a) { return a->array.device; });
  EraseDevice(r.events, device,
              [](const std::unique_ptr<DeviceEvent> &e) { return e->device; });
  r.bytesHeld.erase(device);
}

std::size_t LiveAllocations() {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.blocks.size() + r.arrays.size();
}

bool IsDeviceRange(const void *pointer, std::size_t bytes) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return BlockAround(r, pointer, bytes) != nullptr;
}

bool ViewArray(Array array, ArrayView *view) {
  if (view == nullptr) return false;
  return UseArray(array, [view](DeviceArray &a) {
    view->texels = a.texels;
    view->width = a.width;
    view->height = a.height;
    view->desc = a.desc;
  });
}

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg
