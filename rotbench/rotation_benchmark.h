// rotation_benchmark.h -- rotbench: how fast the device resamples an image through a texture.
//
// The run reads "left.pgm" from the working folder, rotates it about its
// centre by `angle` on the device (a warm-up launch, then a timed one),
// prints
//   Loaded left.pgm, <width> x <height> pixels
//   Processing time: <ms> (ms)
//   <throughput> Mpixels/sec
// and writes the rotated image as "out.pgm". Every failure prints one
// message on standard error and aborts.
#ifndef PAIRREG_ROTBENCH_ROTATION_BENCHMARK_H
#define PAIRREG_ROTBENCH_ROTATION_BENCHMARK_H

#include "devrt.h"

namespace pairreg {
namespace rotbench {

// The rotation in radians, 0.5; nothing changes it.
extern const float angle;

// The source image as the kernel sees it. Created unnormalised, point
// filtered and clamped; the run sets it to wrap, linear and normalised
// just before binding.
extern devrt::Texture tex;

// One whole run; returns 0 once "out.pgm" is written and the device released.
int RunRotationBenchmark();

}  // namespace rotbench
}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_ROTATION_BENCHMARK_H
