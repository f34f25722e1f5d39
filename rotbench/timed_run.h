// timed_run.h -- the benchmark's two launches of transformKernel: a warm-up, then one timed between two events.
#ifndef PAIRREG_ROTBENCH_TIMED_RUN_H
#define PAIRREG_ROTBENCH_TIMED_RUN_H

#include "devrt.h"

namespace pairreg {
namespace rotbench {

// 8 x 8 blocks over the whole blocks of the image; a remainder of fewer
// than 8 columns or rows gets no threads.
struct LaunchShape {
  devrt::Dim3 grid;
  devrt::Dim3 block;
};
LaunchShape ShapeFor(int width, int height);

// Runs transformKernel(d_data, width, height, theta) through `tex` twice,
// waits for both, and returns the milliseconds of the second launch alone,
// measured between `start` and `stop` on stream 0. Each checked failure
// ends through Error.
float TimeTransform(float *d_data, int width, int height, float theta,
                    const devrt::Texture &tex, devrt::Event start, devrt::Event stop);

}  // namespace rotbench
}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_TIMED_RUN_H
