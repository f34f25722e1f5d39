// textures.cpp -- binding a texture record to an array as a texture object made from the record's settings.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "cuda_backend.h"

namespace pairreg {
namespace devrt {

namespace {

// Texture objects this backend made and has not destroyed, each with the
// record that holds it. A record is only a key here, never dereferenced, so
// a record that no longer exists does no harm. A device reset empties the
// list: a record whose object is not listed holds a dead one, which must not
// be destroyed, since the runtime may have handed its number out again.
struct LiveObject {
  const Texture *holder;
  cudaTextureObject_t object;
};
std::mutex liveMutex;
std::vector<LiveObject> liveObjects;

void DestroyHeldObject(const Texture &texture) {
  std::lock_guard<std::mutex> lock(liveMutex);
  const auto held = std::find_if(
      liveObjects.begin(), liveObjects.end(), [&](const LiveObject &live) {
        return live.holder == &texture && live.object == texture.object;
      });
  if (held == liveObjects.end()) return;
  cudaDestroyTextureObject(held->object);
  liveObjects.erase(held);
}

void Hold(const Texture &texture, cudaTextureObject_t object) {
  std::lock_guard<std::mutex> lock(liveMutex);
  liveObjects.push_back({&texture, object});
}

bool IsAddressMode(int mode) {
  return mode == kAddressWrap || mode == kAddressClamp;
}

bool SettingsValid(const Texture &texture) {
  return IsAddressMode(texture.addressMode[0]) &&
         IsAddressMode(texture.addressMode[1]) &&
         (texture.filterMode == kFilterPoint ||
          texture.filterMode == kFilterLinear);
}

cudaTextureDesc SamplingOf(const Texture &texture) {
  cudaTextureDesc sampling;
  std::memset(&sampling, 0, sizeof sampling);
  for (int axis = 0; axis < 2; ++axis)
    sampling.addressMode[axis] = texture.addressMode[axis] == kAddressWrap
                                     ? cudaAddressModeWrap
                                     : cudaAddressModeClamp;
  sampling.filterMode = texture.filterMode == kFilterLinear
                            ? cudaFilterModeLinear
                            : cudaFilterModePoint;
  sampling.readMode = cudaReadModeElementType;
  sampling.normalizedCoords = texture.normalized != 0 ? 1 : 0;
  return sampling;
}

}  // namespace

namespace cuda {

void ForgetTextureObjects() {
  std::lock_guard<std::mutex> lock(liveMutex);
  liveObjects.clear();
}

}  // namespace cuda

// The texel format comes from the array itself; `desc` is kept only as the
// record of what was bound. A failed bind leaves the earlier binding alone.
Status BindTextureToArray(Texture *texture, Array array,
                          const ChannelDesc *desc) {
  if (texture == nullptr || desc == nullptr || !SettingsValid(*texture))
    return cuda::Reject(cudaErrorInvalidValue);
  cudaResourceDesc resource;
  std::memset(&resource, 0, sizeof resource);
  resource.resType = cudaResourceTypeArray;
  resource.res.array.array = reinterpret_cast<cudaArray_t>(array);
  const cudaTextureDesc sampling = SamplingOf(*texture);
  cudaTextureObject_t object = 0;
  const cudaError_t error =
      cudaCreateTextureObject(&object, &resource, &sampling, nullptr);
  if (error != cudaSuccess) return cuda::FromCuda(error);
  DestroyHeldObject(*texture);
  Hold(*texture, object);
  texture->object = object;
  texture->array = array;
  texture->desc = *desc;
  return kSuccess;
}

}  // namespace devrt
}  // namespace pairreg
