// device_check.cpp -- the engine's device error check and its two reporting patterns.
#include "device_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fatal.h"

void check_cuda_errors(const char *file, int line) {
  // The wait's own status is not looked at: the error that matters is the
  // one the failed operation left behind.
  (void)pairreg::devrt::Synchronize();
  const pairreg::devrt::Status status = pairreg::devrt::GetLastError();
  if (status == pairreg::devrt::kSuccess) return;
  std::printf("CUDA error at %s:%i: %s\n", file, line,
              pairreg::devrt::GetErrorString(status));
  std::exit(-1);
}

namespace pairreg {

// The file name every report of the engine carries.
static const char kEngineFile[] = "meshalign";

void RequireDevice(devrt::Status status, DeviceCheckLine line,
                   const char *format, ...) {
  if (status == devrt::kSuccess) return;
  check_cuda_errors(kEngineFile, line);
  char message[256];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  Error("%s", message);
}

void RequireDeviceQuietly(devrt::Status status, const char *message) {
  if (status != devrt::kSuccess) Error("%s", message);
}

}  // namespace pairreg
