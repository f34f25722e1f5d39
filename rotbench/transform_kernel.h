// transform_kernel.h -- launching transformKernel, which rotates the bound source image into a float buffer.
//
// Thread (x, y) of the grid writes out[y * width + x]: the texture `tex`
// sampled at the normalised coordinate its pixel reaches when rotated by
// theta about the image centre (transform_math.h). The kernel reads the
// source only through `tex`, with whatever settings and array it was last
// bound with. The CUDA backend runs the __global__ kernel on the texture
// unit; the emulation runs the same arithmetic on the host's worker pool
// and fetches through the emulated texture unit.
#ifndef PAIRREG_ROTBENCH_TRANSFORM_KERNEL_H
#define PAIRREG_ROTBENCH_TRANSFORM_KERNEL_H

#include "devrt.h"

namespace pairreg {

// Queues transformKernel on stream 0 with no dynamic shared memory and
// returns at once with the launch status; a nonzero status means the kernel
// was not queued, and it is also the thread's last error. The grid must not
// reach past `out` (width * height floats for a grid of whole blocks).
devrt::Status LaunchTransformKernel(devrt::Dim3 grid, devrt::Dim3 block,
                                    float *out, int width, int height,
                                    float theta, const devrt::Texture &tex);

}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_TRANSFORM_KERNEL_H
