// last_error.cpp -- the per-thread last error and GetLastError, which reads and clears it.
#include "last_error.h"

#include "controls.h"

namespace pairreg {
namespace devrt {
namespace emu {

namespace {
thread_local Status lastError = kSuccess;
}  // namespace

Status Fail(Status status) {
  lastError = status;
  return status;
}

Status TakeLastError() {
  const Status status = lastError;
  lastError = kSuccess;
  return status;
}

}  // namespace emu

// An injected failure of this call leaves its status as the last error
// (kOperationFails) or clears the real one (kStatusOnly); either way the
// caller sees the injected status.
Status GetLastError() {
  const emu::InjectedFailure injected = emu::EnterCall(emu::Op::kGetLastError, "");
  if (injected.status != kSuccess &&
      injected.effect == emu::FailureEffect::kOperationFails) {
    return emu::Fail(injected.status);
  }
  const Status last = emu::TakeLastError();
  return injected.status != kSuccess ? injected.status : last;
}

}  // namespace devrt
}  // namespace pairreg
