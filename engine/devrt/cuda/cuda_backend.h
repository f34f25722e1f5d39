// cuda_backend.h -- what the CUDA backend's files share: statuses, refusals of the backend itself, and the reset hook of the texture objects.
#ifndef PAIRREG_ENGINE_DEVRT_CUDA_BACKEND_H
#define PAIRREG_ENGINE_DEVRT_CUDA_BACKEND_H

#include <cuda_runtime_api.h>

#include "devrt.h"

namespace pairreg {
namespace devrt {
namespace cuda {

// The runtime's status as the layer's.
inline Status FromCuda(cudaError_t error) { return static_cast<Status>(error); }

// Fails an operation that the backend refuses before the runtime sees it:
// the status becomes the calling thread's last error, as a runtime failure
// would, and is returned.
Status Reject(cudaError_t error);

// Texture objects die with a device reset: the records that still name one
// must not destroy it later.
void ForgetTextureObjects();

}  // namespace cuda
}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_CUDA_BACKEND_H
