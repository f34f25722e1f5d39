// host_memory.h -- host allocations of the search that end the process when they fail.
#ifndef PAIRREG_ENGINE_HOST_MEMORY_H
#define PAIRREG_ENGINE_HOST_MEMORY_H

#include <cstddef>

namespace pairreg {

// Returns a malloc block of count * elementSize bytes, which the caller
// frees with free(). When the product overflows or malloc fails it reports
// "Out of host memory: %zu x %zu bytes for %s.\n" through Error (abort).
void *AllocateOrDie(std::size_t count, std::size_t elementSize,
                    const char *what);

// Typed form of AllocateOrDie.
template <typename T>
T *AllocateArrayOrDie(std::size_t count, const char *what) {
  return static_cast<T *>(AllocateOrDie(count, sizeof(T), what));
}

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_HOST_MEMORY_H
