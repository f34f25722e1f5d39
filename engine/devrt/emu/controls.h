// controls.h -- how each emulated operation meets the test controls: its call counted and traced, an armed failure handed back.
#ifndef PAIRREG_ENGINE_DEVRT_EMU_CONTROLS_H
#define PAIRREG_ENGINE_DEVRT_EMU_CONTROLS_H

#include <string>

#include "devrt_emulation.h"

namespace pairreg {
namespace devrt {
namespace emu {

// The failure injected into one call, if any (status kSuccess: none).
struct InjectedFailure {
  Status status = kSuccess;
  FailureEffect effect = FailureEffect::kOperationFails;
};

// Counts a call of `op`, traces it with `detail` and returns the failure
// armed for this call.
InjectedFailure EnterCall(Op op, std::string detail);

// Back to no injections, zero counts and an empty trace.
void ClearInjectionsAndTrace();

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_EMU_CONTROLS_H
