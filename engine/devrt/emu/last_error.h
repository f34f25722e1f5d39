// last_error.h -- the calling thread's last error, as the emulation's operations record it.
#ifndef PAIRREG_ENGINE_DEVRT_EMU_LAST_ERROR_H
#define PAIRREG_ENGINE_DEVRT_EMU_LAST_ERROR_H

#include "devrt.h"

namespace pairreg {
namespace devrt {
namespace emu {

// Makes `status` the calling thread's last error and returns it, so that a
// failing operation can end with `return Fail(status);`.
Status Fail(Status status);

// The calling thread's last error, cleared.
Status TakeLastError();

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_EMU_LAST_ERROR_H
