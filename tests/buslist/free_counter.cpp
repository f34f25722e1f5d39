// free_counter.cpp -- a link-time wrapper of free that records what is freed, then frees it.
#include "free_counter.h"

#include <cstddef>

extern "C" void __real_free(void *block);

namespace free_counter {
namespace {

// A fixed table: recording must not allocate, or it would free as well.
constexpr std::size_t kMaxRecorded = 1024;
void *recorded[kMaxRecorded];
std::size_t count = 0;
bool recording = false;

}  // namespace

void Start() {
  count = 0;
  recording = true;
}

std::vector<void *> Stop() {
  recording = false;
  return std::vector<void *>(recorded, recorded + count);
}

}  // namespace free_counter

extern "C" void __wrap_free(void *block) {
  using namespace free_counter;
  if (recording && count < kMaxRecorded) recorded[count++] = block;
  __real_free(block);
}
