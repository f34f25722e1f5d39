// events.cpp -- timing events on stream 0.
#include "cuda_backend.h"

namespace pairreg {
namespace devrt {

namespace {
cudaEvent_t ToCuda(Event event) { return reinterpret_cast<cudaEvent_t>(event); }
}  // namespace

Status EventCreate(Event *event) {
  // Null at first, since *event is written even when the create fails.
  cudaEvent_t created = nullptr;
  const cudaError_t error = cudaEventCreate(&created);
  *event = reinterpret_cast<Event>(created);
  return cuda::FromCuda(error);
}

// The mark queues behind earlier work on stream 0; the call does not wait for it.
Status EventRecord(Event event) {
  return cuda::FromCuda(cudaEventRecord(ToCuda(event), 0));
}

Status EventSynchronize(Event event) {
  return cuda::FromCuda(cudaEventSynchronize(ToCuda(event)));
}

// Both events must be recorded and complete, or the runtime returns an error status, so wait on
// `stop` first.
Status EventElapsedTime(float *milliseconds, Event start, Event stop) {
  return cuda::FromCuda(
      cudaEventElapsedTime(milliseconds, ToCuda(start), ToCuda(stop)));
}

}  // namespace devrt
}  // namespace pairreg
