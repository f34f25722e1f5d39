// host_buffers.h -- the benchmark's host buffers: checked allocation, the byte count of an image, and the pixel conversions.
#ifndef PAIRREG_ROTBENCH_HOST_BUFFERS_H
#define PAIRREG_ROTBENCH_HOST_BUFFERS_H

#include <cstddef>
#include <cstdint>

namespace pairreg {
namespace rotbench {

// A malloc block of `bytes` (at least one byte), freed with free(). A failed
// allocation ends through Error: "Out of host memory: %zu bytes for %s.\n".
void *AllocateHostOrDie(std::size_t bytes, const char *what);

// Writes width * height * 4, the byte count of the image as floats, to
// `bytes`. False when it does not fit in 32 bits (or a side is negative).
bool FloatImageBytes(int width, int height, std::uint32_t *bytes);

// out[i] = in[i] as a float, for `count` pixels.
void BytesToFloats(const unsigned char *in, std::size_t count, float *out);

// The low 8 bits of floor(value + 0.5) taken in double precision: rounding
// to nearest with halves up, 255.5 wrapping to 0. A value with no such
// integer (NaN, or beyond 64 bits) gives 0.
unsigned char RoundHalfUpToByte(float value);

// out[i] = RoundHalfUpToByte(in[i]), for `count` pixels.
void FloatsToBytes(const float *in, std::size_t count, unsigned char *out);

}  // namespace rotbench
}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_HOST_BUFFERS_H
