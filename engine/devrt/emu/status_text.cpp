// status_text.cpp -- a printable text for every status the emulation returns.
#include "devrt_emulation.h"

namespace pairreg {
namespace devrt {

// Maps a status to a fixed English text through one switch. Each result is a string literal, so it
// is never null, stays valid for the whole run and must not be freed. The call bypasses
// RunOperation, so it leaves the thread's last error as it was.
const char *GetErrorString(Status status) {
  switch (status) {
    case kSuccess: return "no error";
    case kErrorInvalidValue: return "invalid argument";
    case kErrorMemoryAllocation: return "out of memory";
    case kErrorInitialization: return "initialization error";
    case kErrorInvalidConfiguration: return "invalid configuration argument";
    case kErrorNoDevice: return "no device found";
    case kErrorInvalidDevice: return "invalid device ordinal";
    case kErrorInvalidResourceHandle: return "invalid resource handle";
    case kErrorIllegalAddress: return "an illegal memory access was encountered";
    case kErrorLaunchFailure: return "unspecified launch failure";
    case kErrorUnknown: return "unknown error";
    default: return "unrecognized error code";
  }
}

}  // namespace devrt
}  // namespace pairreg
