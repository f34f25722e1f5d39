// operation.h -- the frame every emulated operation runs in: count and trace, injected failure, last error.
#ifndef PAIRREG_ENGINE_DEVRT_EMU_OPERATION_H
#define PAIRREG_ENGINE_DEVRT_EMU_OPERATION_H

#include <string>
#include <utility>

#include "controls.h"
#include "last_error.h"

namespace pairreg {
namespace devrt {
namespace emu {

// Runs `body` (a callable returning the operation's own Status) as call of
// `op`: an injected kOperationFails skips it, and any failure becomes the
// last error. An injected kStatusOnly lets the body run and replaces only a
// successful result, without touching the last error.
template <typename Body>
Status RunOperation(Op op, std::string detail, Body &&body) {
  const InjectedFailure injected = EnterCall(op, std::move(detail));
  if (injected.status != kSuccess &&
      injected.effect == FailureEffect::kOperationFails) {
    return Fail(injected.status);
  }
  const Status status = body();
  if (status != kSuccess) return Fail(status);
  return injected.status;
}

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_EMU_OPERATION_H
