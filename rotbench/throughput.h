// throughput.h -- the benchmark's throughput figure and the line that prints it.
#ifndef PAIRREG_ROTBENCH_THROUGHPUT_H
#define PAIRREG_ROTBENCH_THROUGHPUT_H

#include <string>

namespace pairreg {
namespace rotbench {

// Pixels per second: (width * height as float) / (elapsed / 1000), all in
// single precision. `elapsed` is in milliseconds.
float PixelsPerSecond(int width, int height, float elapsed);

// "%.2f Mpixels/sec\n" with PixelsPerSecond / 1e6 divided in double.
std::string ThroughputLine(int width, int height, float elapsed);

}  // namespace rotbench
}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_THROUGHPUT_H
