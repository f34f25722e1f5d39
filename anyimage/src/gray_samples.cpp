// gray_samples.cpp -- one weighting of colour for every format and depth.
#include "gray_samples.h"

#include <cstring>

namespace anyimage {
namespace {

// Turns one row of interleaved samples into one gray value per pixel, with Sample hiding the depth
// from the weighting. It copies 16-bit values out with memcpy because the byte buffer need not be
// aligned for them.
inline uint32_t Sample(const unsigned char *samples, int bits, int index) {
  if (bits == 8) return samples[index];
  uint16_t value;
  std::memcpy(&value, samples + 2 * index, sizeof value);
  return value;
}

}  // namespace

void SamplesToGray(const unsigned char *samples, int bits, int channels, int width,
                   uint16_t *gray) {
  for (int x = 0; x < width; ++x) {
    const int first = x * channels;
    if (channels < 3) {
      gray[x] = static_cast<uint16_t>(Sample(samples, bits, first));
      continue;
    }
    const uint32_t red = Sample(samples, bits, first);
    const uint32_t green = Sample(samples, bits, first + 1);
    const uint32_t blue = Sample(samples, bits, first + 2);
    // The weights add up to 256, so equal channels v give (256 v + 128) >> 8 = v. Even v = 65535
    // fits in 32 bits.
    gray[x] = static_cast<uint16_t>((77 * red + 150 * green + 29 * blue + 128) >> 8);
  }
}

void InvertGray(uint16_t *gray, int bits, int width) {
  const uint16_t top = bits == 8 ? 255 : 65535;
  for (int x = 0; x < width; ++x) gray[x] = static_cast<uint16_t>(top - gray[x]);
}

}  // namespace anyimage
