// device_reset.cpp -- waiting for the whole device, and releasing everything the current device holds.
#include <string>

#include "operation.h"
#include "registry.h"
#include "stream.h"

namespace pairreg {
namespace devrt {

namespace {

Status ResetCurrentDevice() {
  int device;
  const Status status = emu::WaitForCurrentDevice(&device);
  if (status == kSuccess) emu::ReleaseDevice(device);
  return status;
}

}  // namespace

Status Synchronize() {
  return emu::RunOperation(emu::Op::kSynchronize, "", [&]() -> Status {
    int device;
    return emu::WaitForCurrentDevice(&device);
  });
}

Status DeviceReset() {
  return emu::RunOperation(emu::Op::kDeviceReset, "", ResetCurrentDevice);
}

Status ThreadExit() {
  return emu::RunOperation(emu::Op::kThreadExit, "", ResetCurrentDevice);
}

}  // namespace devrt
}  // namespace pairreg
