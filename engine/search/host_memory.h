// host_memory.h -- host allocations of the search that end the process when they fail.
#ifndef PAIRREG_ENGINE_HOST_MEMORY_H
#define PAIRREG_ENGINE_HOST_MEMORY_H

#include <cstddef>

namespace pairreg {

// Returns a malloc block of count * elementSize bytes, which the caller
// frees with free(). When the product overflows or malloc fails it reports
// "Out of host memory: %zu x %zu bytes for %s.\n" through Error (abort),
// or throws std::bad_alloc under AllocationFailureThrows.
void *AllocateOrDie(std::size_t count, std::size_t elementSize,
                    const char *what);

// While one lives on this thread, a failed AllocateOrDie throws
// std::bad_alloc instead of ending the process: for the tools, which fail
// one pair and go on. The search frees what it holds as the throw passes.
class AllocationFailureThrows {
 public:
  AllocationFailureThrows();
  ~AllocationFailureThrows();
  AllocationFailureThrows(const AllocationFailureThrows &) = delete;
  AllocationFailureThrows &operator=(const AllocationFailureThrows &) = delete;

 private:
  bool before_;
};

// Typed form of AllocateOrDie.
template <typename T>
T *AllocateArrayOrDie(std::size_t count, const char *what) {
  return static_cast<T *>(AllocateOrDie(count, sizeof(T), what));
}

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_HOST_MEMORY_H
