// eval_kernel.cu -- evalKernel on the GPU: the shared similarity arithmetic around the block's barriers, fetched through texture objects.
#include "eval_kernel.h"

#include <cuda_runtime.h>

#include "similarity_math.h"

namespace sm = pairreg::simmath;

namespace {

// One pixel's terms, with the texture unit doing the map, image and
// reference fetches (and their filtering and clamping).
struct TextureSampler {
  cudaTextureObject_t mapTex;
  cudaTextureObject_t imgTex;
  cudaTextureObject_t refTex;
  float spacing;
  float limitX;
  float limitY;

  __device__ sm::PixelTerms operator()(unsigned px, unsigned py) const {
    const float2 m = tex2D<float2>(mapTex, sm::NodeCoordinate(px, spacing),
                                   sm::NodeCoordinate(py, spacing));
    sm::PixelTerms p;
    p.a = tex2D<float>(imgTex, sm::Add(static_cast<float>(px), 0.5f),
                       sm::Add(static_cast<float>(py), 0.5f));
    p.b = tex2D<float>(refTex, sm::ReferenceCoordinate(m.x, spacing),
                       sm::ReferenceCoordinate(m.y, spacing));
    p.w = sm::PixelWeight(m.x, m.y, limitX, limitY);
    return p;
  }
};

}  // namespace

// The byte count of `result` rides along unread, as the launch has always
// passed it.
__global__ void evalKernel(float *result, float spacing, float limitX,
                           float limitY, int /*resultBytes*/,
                           cudaTextureObject_t mapTex,
                           cudaTextureObject_t imgTex,
                           cudaTextureObject_t refTex) {
  __shared__ float sdata[sm::kSharedFloats];
  const int t = sm::kBlockSide * threadIdx.y + threadIdx.x;
  const TextureSampler sample = {mapTex, imgTex, refTex, spacing, limitX, limitY};
  float running[sm::kSums];
  sm::ThreadSums(sample, sm::ThreadBaseX(blockIdx.x, threadIdx.x),
                 sm::ThreadBaseY(blockIdx.y, threadIdx.y), running);
  sm::StoreThreadSums(sdata, t, running);
  __syncthreads();
#pragma unroll
  for (int stride = sm::kFirstBarrierStride; stride > sm::kFirstWarpStride;
       stride /= 2) {
    if (t < stride) sm::ReduceStep(sdata, t, stride, running);
    __syncthreads();
  }
  if (t >= sm::kWarpLanes) return;
  // From compute capability 7.0 the lanes of a warp need not run in
  // lockstep: every lane reads its partner before any lane stores, and every
  // store lands before the next step reads.
  volatile float *warp = sdata;
#pragma unroll
  for (int stride = sm::kFirstWarpStride; stride >= 1; stride /= 2) {
    sm::AddPartnerSums(warp, t, stride, running);
    __syncwarp();
    sm::StoreThreadSums(warp, t, running);
    __syncwarp();
  }
  if (t != 0) return;
  const int block = static_cast<int>(blockIdx.y) * static_cast<int>(gridDim.x) +
                    static_cast<int>(blockIdx.x);
  // Thread 0's running sums are the block's: it has just stored them.
  for (int k = 0; k < sm::kSums; ++k) result[sm::kSums * block + k] = running[k];
}

namespace pairreg {

// cudaLaunchKernel, unlike <<<>>>, hands back the launch status while
// leaving it as the thread's last error, where the caller also looks.
devrt::Status LaunchEvalKernel(devrt::Dim3 grid, devrt::Dim3 block,
                               float *result, float spacing, float limitX,
                               float limitY, int resultBytes,
                               const devrt::Texture &mapTex,
                               const devrt::Texture &imgTex,
                               const devrt::Texture &refTex) {
  cudaTextureObject_t map = mapTex.object;
  cudaTextureObject_t img = imgTex.object;
  cudaTextureObject_t ref = refTex.object;
  void *args[] = {&result, &spacing, &limitX, &limitY, &resultBytes,
                  &map,    &img,     &ref};
  return static_cast<devrt::Status>(cudaLaunchKernel(
      evalKernel, dim3(grid.x, grid.y, grid.z),
      dim3(block.x, block.y, block.z), args, 0, nullptr));
}

}  // namespace pairreg
