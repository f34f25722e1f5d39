// timed_run.cpp -- warms the device up with one launch, then times a second one between two events.
#include "timed_run.h"

#include "bench_error.h"
#include "transform_kernel.h"

namespace pairreg {
namespace rotbench {

namespace {

constexpr unsigned kBlockSide = 8;

// A launch that could not start is skipped without a word here: its status
// stays the thread's last error, which the check after the timed launch reads.
void Launch(const LaunchShape &shape, float *d_data, int width, int height, float theta,
            const devrt::Texture &tex) {
  (void)LaunchTransformKernel(shape.grid, shape.block, d_data, width, height, theta, tex);
}

}  // namespace

LaunchShape ShapeFor(int width, int height) {
  LaunchShape shape;
  shape.block.x = shape.block.y = kBlockSide;
  shape.grid.x = static_cast<unsigned>(width) / kBlockSide;
  shape.grid.y = static_cast<unsigned>(height) / kBlockSide;
  return shape;
}

float TimeTransform(float *d_data, int width, int height, float theta,
                    const devrt::Texture &tex, devrt::Event start, devrt::Event stop) {
  const LaunchShape shape = ShapeFor(width, height);
  // The first launch pays the one-time costs; it is waited for and not timed.
  Launch(shape, d_data, width, height, theta, tex);
  RequireDevice(devrt::Synchronize(), "cudaThreadSynchronize failed.\n");
  (void)devrt::EventRecord(start);
  Launch(shape, d_data, width, height, theta, tex);
  RequireDevice(devrt::GetLastError(), "Kernel execution failed");
  RequireDevice(devrt::EventRecord(stop), "cudaEventRecord failed.\n");
  RequireDevice(devrt::EventSynchronize(stop), "cudaEventSynchronize failed.\n");
  float elapsed = 0.0f;
  RequireDevice(devrt::EventElapsedTime(&elapsed, start, stop),
                "cudaEventElapsedTime failed.\n");
  RequireDevice(devrt::Synchronize(), "cudaThreadSynchronize failed.\n");
  return elapsed;
}

}  // namespace rotbench
}  // namespace pairreg
