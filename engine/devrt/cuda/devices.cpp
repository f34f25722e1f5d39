// devices.cpp -- counting and choosing devices, waiting for them, and resetting them.
#include <cstring>

#include "cuda_backend.h"

namespace pairreg {
namespace devrt {

Status GetDeviceCount(int *count) {
  return cuda::FromCuda(cudaGetDeviceCount(count));
}

// A device whose properties cannot be read reports no name and no
// multiprocessors, so that a device choice never prefers it.
Status GetDeviceProperties(DeviceProperties *properties, int device) {
  cudaDeviceProp runtime;
  const cudaError_t error = cudaGetDeviceProperties(&runtime, device);
  std::memset(properties, 0, sizeof *properties);
  if (error == cudaSuccess) {
    static_assert(sizeof properties->name == sizeof runtime.name, "name sizes");
    std::memcpy(properties->name, runtime.name, sizeof properties->name);
    properties->name[sizeof properties->name - 1] = '\0';
    properties->multiProcessorCount = runtime.multiProcessorCount;
  }
  return cuda::FromCuda(error);
}

Status SetDevice(int device) { return cuda::FromCuda(cudaSetDevice(device)); }

Status Synchronize() { return cuda::FromCuda(cudaDeviceSynchronize()); }

Status DeviceReset() {
  const cudaError_t error = cudaDeviceReset();
  if (error == cudaSuccess) cuda::ForgetTextureObjects();
  return cuda::FromCuda(error);
}

// The runtime dropped cudaThreadExit; the reset is what it always did.
Status ThreadExit() { return DeviceReset(); }

}  // namespace devrt
}  // namespace pairreg
