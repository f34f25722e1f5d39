// gpu_init.cpp -- GPUInit: makes the device with the most multiprocessors current before any other device work.
#include <pairreg/meshalign.h>

#include "device_check.h"

namespace {

using pairreg::devrt::DeviceProperties;
using pairreg::devrt::kSuccess;

// A device whose properties cannot be read counts as having no
// multiprocessors, so it never wins over another. Its failure is not
// reported, so it must not stay behind as the runtime's last error either:
// the first kernel check would report it as the kernel's.
int MultiprocessorsOf(int device) {
  DeviceProperties properties = {};
  if (pairreg::devrt::GetDeviceProperties(&properties, device) != kSuccess) {
    pairreg::devrt::GetLastError();
    return 0;
  }
  return properties.multiProcessorCount;
}

// The lowest-numbered device among those with the most multiprocessors.
int BestDevice(int count) {
  int best = 0, bestCount = 0;
  for (int device = 0; device < count; ++device) {
    const int multiprocessors = MultiprocessorsOf(device);
    if (multiprocessors > bestCount) {
      bestCount = multiprocessors;
      best = device;
    }
  }
  return best;
}

}  // namespace

extern "C" void GPUInit(void) {
  int count = 0;
  pairreg::RequireDevice(pairreg::devrt::GetDeviceCount(&count),
                         pairreg::kLineDeviceCount, "cudaGetDeviceCount failed.\n");
  // With one device (or none) the runtime's default stays current.
  if (count < 2) return;
  pairreg::RequireDevice(pairreg::devrt::SetDevice(BestDevice(count)),
                         pairreg::kLineSetDevice, "cudaSetDevice failed.\n");
}
