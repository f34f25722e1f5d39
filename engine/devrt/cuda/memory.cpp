// memory.cpp -- linear device memory and the copy of results back to the host.
#include "cuda_backend.h"

namespace pairreg {
namespace devrt {

Status Malloc(void **devicePointer, std::size_t bytes) {
  return cuda::FromCuda(cudaMalloc(devicePointer, bytes));
}

Status Memset(void *devicePointer, int value, std::size_t bytes) {
  return cuda::FromCuda(cudaMemset(devicePointer, value, bytes));
}

Status Free(void *devicePointer) {
  return cuda::FromCuda(cudaFree(devicePointer));
}

// A plain cudaMemcpy runs on the legacy default stream, so it waits for the
// kernels queued before it.
Status MemcpyToHost(void *hostDestination, const void *deviceSource,
                    std::size_t bytes) {
  return cuda::FromCuda(
      cudaMemcpy(hostDestination, deviceSource, bytes, cudaMemcpyDeviceToHost));
}

}  // namespace devrt
}  // namespace pairreg
