// devices.cpp -- the simulated device list, its properties and the current device of each host thread.
#include "devices.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "devrt_emulation.h"
#include "operation.h"

namespace pairreg {
namespace devrt {
namespace emu {

namespace {

// Keeps one process-wide list of simulated devices, each just a multiprocessor count, and a
// current device index per host thread. The list is read and replaced under its mutex, while the
// index is thread-local and needs no lock. SetDevice checks an index before storing it, but
// replacing the list leaves stored indexes alone, so UsableCurrentDevice checks again at each use.
const std::vector<int> kDefaultDevices = {2};

struct DeviceList {
  std::mutex mutex;
  std::vector<int> multiprocessors = kDefaultDevices;
};

// Built on first use and never destroyed, so a call made during exit still finds the list and its
// mutex.
DeviceList &TheDevices() {
  static DeviceList &devices = *new DeviceList;
  return devices;
}

thread_local int currentDevice = 0;

int DeviceCount() {
  DeviceList &d = TheDevices();
  std::lock_guard<std::mutex> lock(d.mutex);
  return static_cast<int>(d.multiprocessors.size());
}

// The device's multiprocessor count, or -1 when the list lacks it.
int Multiprocessors(int device) {
  DeviceList &d = TheDevices();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (device < 0 || device >= static_cast<int>(d.multiprocessors.size())) return -1;
  return d.multiprocessors[device];
}

// An empty list gives kErrorNoDevice whatever the index. With the default list {2} the count is 1,
// so 0 passes while 1 and -1 give kErrorInvalidDevice. DeviceCount locks the mutex, so don't call
// this with it held.
Status CheckDevice(int device) {
  const int count = DeviceCount();
  if (count == 0) return kErrorNoDevice;
  return device >= 0 && device < count ? kSuccess : kErrorInvalidDevice;
}

}  // namespace

Status UsableCurrentDevice(int *device) {
  *device = currentDevice;
  return CheckDevice(currentDevice);
}

void RestoreDefaultDevices() {
  SetDevices(kDefaultDevices);
  // Resets this thread only; other threads keep their index, which may now be out of range.
  currentDevice = 0;
}

void SetDevices(const std::vector<int> &multiprocessorCounts) {
  DeviceList &d = TheDevices();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.multiprocessors = multiprocessorCounts;
}

int CurrentDevice() { return currentDevice; }

}  // namespace emu

Status GetDeviceCount(int *count) {
  return emu::RunOperation(emu::Op::kGetDeviceCount, "", [&]() -> Status {
    if (count == nullptr) return kErrorInvalidValue;
    *count = emu::DeviceCount();
    return kSuccess;
  });
}

Status GetDeviceProperties(DeviceProperties *properties, int device) {
  return emu::RunOperation(emu::Op::kGetDeviceProperties, std::to_string(device), [&]() -> Status {
    if (properties == nullptr) return kErrorInvalidValue;
    const Status status = emu::CheckDevice(device);
    if (status != kSuccess) return status;
    std::snprintf(properties->name, sizeof properties->name, "%s",
                  "pairreg host emulation");
    properties->multiProcessorCount = emu::Multiprocessors(device);
    return kSuccess;
  });
}

Status SetDevice(int device) {
  return emu::RunOperation(emu::Op::kSetDevice, std::to_string(device), [&]() -> Status {
    const Status status = emu::CheckDevice(device);
    if (status == kSuccess) emu::currentDevice = device;
    return status;
  });
}

}  // namespace devrt
}  // namespace pairreg
