// throughput.cpp -- turns the timed launch's milliseconds into the printed megapixels per second.
#include "throughput.h"

#include <cstdio>

namespace pairreg {
namespace rotbench {

float PixelsPerSecond(int width, int height, float elapsed) {
  const float pixels = static_cast<float>(static_cast<unsigned>(width) * static_cast<unsigned>(height));
  return pixels / (elapsed / 1000.0f);
}

std::string ThroughputLine(int width, int height, float elapsed) {
  char line[64];
  std::snprintf(line, sizeof line, "%.2f Mpixels/sec\n",
                static_cast<double>(PixelsPerSecond(width, height, elapsed)) / 1e6);
  return line;
}

}  // namespace rotbench
}  // namespace pairreg
