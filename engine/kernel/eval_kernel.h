// eval_kernel.h -- launching evalKernel, the block similarity kernel, on the device runtime layer.
//
// One 16 x 16 block per 32 x 32 pixel tile of the level; block (bx, by)
// writes the tile's six sums (n, sumA, sumAA, sumB, sumBB, sumAB) at
// result[6 * (by * grid.x + bx)]. The kernel reads the map, the moving
// image and the reference only through the three textures, with whatever
// settings and arrays they were last bound with. The CUDA backend runs the
// __global__ kernel; the emulation runs the same arithmetic
// (similarity_math.h) on the host's worker pool.
#ifndef PAIRREG_ENGINE_EVAL_KERNEL_H
#define PAIRREG_ENGINE_EVAL_KERNEL_H

#include "devrt.h"

namespace pairreg {

// Queues evalKernel on stream 0 with no dynamic shared memory and returns
// at once with the launch status; errors of the run itself show in a later
// status. `resultBytes` is passed through and never read.
devrt::Status LaunchEvalKernel(devrt::Dim3 grid, devrt::Dim3 block,
                               float *result, float spacing, float limitX,
                               float limitY, int resultBytes,
                               const devrt::Texture &mapTex,
                               const devrt::Texture &imgTex,
                               const devrt::Texture &refTex);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_EVAL_KERNEL_H
