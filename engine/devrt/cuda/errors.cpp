// errors.cpp -- the calling thread's last error and the runtime's text for a status.
#include "cuda_backend.h"

namespace pairreg {
namespace devrt {

namespace {
// Failures the backend refused itself never reach the runtime's own
// last-error state, so they wait here until GetLastError.
thread_local cudaError_t rejectedError = cudaSuccess;

cudaError_t TakeRejectedError() {
  const cudaError_t error = rejectedError;
  rejectedError = cudaSuccess;
  return error;
}

}  // namespace

namespace cuda {

Status Reject(cudaError_t error) {
  rejectedError = error;
  return FromCuda(error);
}

}  // namespace cuda

// Both states are cleared. A refusal wins: callers look right after the
// operation that failed, so it is the newest failure.
Status GetLastError() {
  const cudaError_t runtime = cudaGetLastError();
  const cudaError_t rejected = TakeRejectedError();
  return cuda::FromCuda(rejected != cudaSuccess ? rejected : runtime);
}

const char *GetErrorString(Status status) {
  return cudaGetErrorString(static_cast<cudaError_t>(status));
}

}  // namespace devrt
}  // namespace pairreg
