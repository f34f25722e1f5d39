// similarity_math_nvcc.cu -- keeps the shared similarity arithmetic compiling for the device.
//
// Not the engine's kernel: a compile-only composition of every device-side
// piece of similarity_math.h around the block's barriers, so that a header
// change the device compiler rejects fails the build on any machine with nvcc.
#include "similarity_math.h"

namespace sm = pairreg::simmath;

struct ArraySampler {
  sm::LevelTexels tex;
  float spacing, limitX, limitY;
  __device__ sm::PixelTerms operator()(unsigned px, unsigned py) const {
    return sm::SamplePixel(tex, px, py, spacing, limitX, limitY);
  }
};

__global__ void SimilarityMathCheckKernel(float *result, ArraySampler sampler) {
  __shared__ float sdata[sm::kSharedFloats];
  const int t = sm::kBlockSide * threadIdx.y + threadIdx.x;
  float running[sm::kSums];
  sm::ThreadSums(sampler, sm::ThreadBaseX(blockIdx.x, threadIdx.x),
                 sm::ThreadBaseY(blockIdx.y, threadIdx.y), running);
  sm::StoreThreadSums(sdata, t, running);
  __syncthreads();
  for (int stride = sm::kFirstBarrierStride; stride > sm::kFirstWarpStride; stride /= 2) {
    if (t < stride) sm::ReduceStep(sdata, t, stride, running);
    __syncthreads();
  }
  if (t >= sm::kWarpLanes) return;
  volatile float *warp = sdata;
  // Every lane reads its partner before any lane of the warp stores.
  for (int stride = sm::kFirstWarpStride; stride >= 1; stride /= 2) {
    sm::AddPartnerSums(warp, t, stride, running);
    __syncwarp();
    sm::StoreThreadSums(warp, t, running);
    __syncwarp();
  }
  if (t == 0) {
    const int block = blockIdx.y * gridDim.x + blockIdx.x;
    for (int k = 0; k < sm::kSums; ++k) result[sm::kSums * block + k] = sdata[sm::kBlockThreads * k];
  }
}
