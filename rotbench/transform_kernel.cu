// transform_kernel.cu -- transformKernel on the GPU: one thread per output pixel, one texture fetch and one store.
#include <cuda_runtime.h>

#include "transform_kernel.h"
#include "transform_math.h"

namespace pairreg {

namespace {

// The texture unit does the wrap, the normalised addressing and the
// bilinear filter, with the settings `tex` was bound with.
__global__ void transformKernel(float *g_odata, int width, int height, float theta,
                                cudaTextureObject_t tex) {
  const unsigned x = rotation::ThreadPixel(blockIdx.x, blockDim.x, threadIdx.x);
  const unsigned y = rotation::ThreadPixel(blockIdx.y, blockDim.y, threadIdx.y);
  const rotation::TexCoord t =
      rotation::ThreadSourceCoordinate(x, y, width, height, rotation::RotationOf(theta));
  g_odata[rotation::OutputIndex(x, y, width)] = tex2D<float>(tex, t.tu, t.tv);
}

}  // namespace

devrt::Status LaunchTransformKernel(devrt::Dim3 grid, devrt::Dim3 block, float *out,
                                    int width, int height, float theta,
                                    const devrt::Texture &tex) {
  cudaTextureObject_t object = static_cast<cudaTextureObject_t>(tex.object);
  void *args[] = {&out, &width, &height, &theta, &object};
  // cudaLaunchKernel hands back the launch's own status and leaves it as the
  // thread's last error, where the caller's later check finds it.
  return cudaLaunchKernel(reinterpret_cast<const void *>(&transformKernel),
                          dim3(grid.x, grid.y, grid.z), dim3(block.x, block.y, block.z),
                          args, 0, nullptr);
}

}  // namespace pairreg
