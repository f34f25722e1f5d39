// fatal.cpp -- ends the process on a failure the engine cannot recover from.
#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

extern "C" void Error(const char *format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
  std::abort();
}
