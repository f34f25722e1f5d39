// bench_error.cpp -- the rotation benchmark's fatal reporter; every failure of the program ends here.
#include "bench_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace pairreg {
namespace rotbench {

void Error(const char *fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  std::fflush(stderr);
  std::abort();
}

void RequireDevice(devrt::Status status, const char *message) {
  if (status != devrt::kSuccess) Error("%s", message);
}

}  // namespace rotbench
}  // namespace pairreg
