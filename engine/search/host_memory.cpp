// host_memory.cpp -- checked host allocations: a failure is fatal, never a null dereference later.
#include "host_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "fatal.h"

namespace pairreg {

namespace {

thread_local bool allocationFailureThrows = false;

}  // namespace

AllocationFailureThrows::AllocationFailureThrows() : before_(allocationFailureThrows) {
  allocationFailureThrows = true;
}

AllocationFailureThrows::~AllocationFailureThrows() { allocationFailureThrows = before_; }

void *AllocateOrDie(std::size_t count, std::size_t elementSize,
                    const char *what) {
  bool overflows = elementSize != 0 && count > SIZE_MAX / elementSize;
  // malloc(0) may return null; a request for nothing still gets a block.
  std::size_t bytes = overflows ? 0 : count * elementSize;
  void *block = overflows ? nullptr : std::malloc(bytes != 0 ? bytes : 1);
  if (block == nullptr) {
    if (allocationFailureThrows) throw std::bad_alloc();
    Error("Out of host memory: %zu x %zu bytes for %s.\n", count, elementSize,
          what);
  }
  return block;
}

}  // namespace pairreg
