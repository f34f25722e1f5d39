// gray_samples.h -- interleaved gray, gray-alpha, RGB or RGBA samples made into one gray value per
// pixel.
#ifndef PAIRREG_ANYIMAGE_GRAY_SAMPLES_H
#define PAIRREG_ANYIMAGE_GRAY_SAMPLES_H

#include <cstdint>

namespace anyimage {

// `samples`: `width` pixels of `channels` (1 to 4) samples of `bits` (8, or
// 16 in the machine's byte order). Alpha is dropped; RGB is weighted
// (77 R + 150 G + 29 B + 128) >> 8, so equal channels keep their value.
void SamplesToGray(const unsigned char *samples, int bits, int channels, int width, uint16_t *gray);

// Turns a min-is-white row into min-is-black at its depth.
void InvertGray(uint16_t *gray, int bits, int width);

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_GRAY_SAMPLES_H
