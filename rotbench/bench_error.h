// bench_error.h -- how the rotation benchmark ends on a failure: one message on standard error, then an abort.
#ifndef PAIRREG_ROTBENCH_BENCH_ERROR_H
#define PAIRREG_ROTBENCH_BENCH_ERROR_H

#include "devrt.h"

namespace pairreg {
namespace rotbench {

// Prints the printf-style message to standard error as it stands (no
// prefix, no added line end), flushes it and aborts. Nothing is cleaned up.
[[noreturn]] void Error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Ends through Error with `message` when a device operation failed.
void RequireDevice(devrt::Status status, const char *message);

}  // namespace rotbench
}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_BENCH_ERROR_H
