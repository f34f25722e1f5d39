// host_buffers.cpp -- host allocations that end the program when they fail, and the conversions between bytes and floats.
#include "host_buffers.h"

#include <cmath>
#include <cstdlib>

#include "bench_error.h"

namespace pairreg {
namespace rotbench {

void *AllocateHostOrDie(std::size_t bytes, const char *what) {
  // malloc(0) may return null; an empty image still gets a block.
  void *block = std::malloc(bytes != 0 ? bytes : 1);
  if (block == nullptr) Error("Out of host memory: %zu bytes for %s.\n", bytes, what);
  return block;
}

bool FloatImageBytes(int width, int height, std::uint32_t *bytes) {
  if (width < 0 || height < 0) return false;
  const std::uint64_t count = static_cast<std::uint64_t>(width) *
                              static_cast<std::uint64_t>(height) * sizeof(float);
  if (count > UINT32_MAX) return false;
  *bytes = static_cast<std::uint32_t>(count);
  return true;
}

void BytesToFloats(const unsigned char *in, std::size_t count, float *out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = in[i];
}

unsigned char RoundHalfUpToByte(float value) {
  const double rounded = std::floor(static_cast<double>(value) + 0.5);
  // 2^63: every integer of smaller magnitude converts to int64 exactly.
  const double kInt64Bound = 9223372036854775808.0;
  if (!(std::fabs(rounded) < kInt64Bound)) return 0;
  return static_cast<unsigned char>(static_cast<std::int64_t>(rounded));
}

void FloatsToBytes(const float *in, std::size_t count, unsigned char *out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = RoundHalfUpToByte(in[i]);
}

}  // namespace rotbench
}  // namespace pairreg
