// warp_message.cpp -- formats the warp library's failure lines.
#include "warp_message.h"

#include <cstdarg>
#include <cstdio>

namespace warp {

int Fail(char *error, const char *format, ...) {
  if (error == nullptr) return 0;
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(error, kMessageCapacity, format, args);
  va_end(args);
  // A long quoted path can push the line feed past the end: put it back.
  if (length >= kMessageCapacity - 1) {
    error[kMessageCapacity - 2] = '\n';
    error[kMessageCapacity - 1] = '\0';
  }
  return 0;
}

}  // namespace warp
