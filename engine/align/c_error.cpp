// c_error.cpp -- CError: a fatal message followed by the runtime's own reason.
#include <pairreg/meshalign.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "devrt.h"

extern "C" void CError(char *format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "cudaError = %s\n",
               pairreg::devrt::GetErrorString(pairreg::devrt::GetLastError()));
  std::fflush(stderr);
  std::abort();
}
