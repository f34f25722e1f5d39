// device_check.h -- how the engine reports a failed device operation: the runtime's error with a fixed line, else its own message.
#ifndef PAIRREG_ENGINE_DEVICE_CHECK_H
#define PAIRREG_ENGINE_DEVICE_CHECK_H

#include "devrt.h"

// Waits for the device, then reads (and so clears) the runtime's last
// error. With an error pending it prints "CUDA error at <file>:<line>:
// <reason>\n" on standard output and exits with status 255; otherwise it
// returns. Called only once an operation has already failed, so the
// success path never pays for the wait.
void check_cuda_errors(const char *file, int line);

namespace pairreg {

// The fixed line that each tested device operation reports from; scripts
// and users match on them, so they never move.
enum DeviceCheckLine {
  kLineDeviceCount = 216,
  kLineSetDevice = 236,
  kLineResultMalloc = 573,
  kLineMapArray = 580,
  kLineImageArray = 589,
  kLineImageUpload = 595,
  kLineReferenceArray = 602,
  kLineReferenceUpload = 608,
  kLineBindMap = 638,
  kLineBindImage = 644,
  kLineBindReference = 650,
  kLineMapUpload = 675,
  kLineWarmUpSynchronize = 693,
  kLineLaunch = 714,
};

// A failed `status` first gets the runtime's report from `line`, then, if
// the runtime held no error, the printf-style message through Error.
void RequireDevice(devrt::Status status, DeviceCheckLine line,
                   const char *format, ...) __attribute__((format(printf, 3, 4)));

// A failed `status` ends the process with `message` through Error alone:
// the later operations of a level and of a call are reported that way.
void RequireDeviceQuietly(devrt::Status status, const char *message);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVICE_CHECK_H
