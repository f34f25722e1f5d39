// devices.h -- the simulated device list and the calling thread's current device, as the other operations check them.
#ifndef PAIRREG_ENGINE_DEVRT_EMU_DEVICES_H
#define PAIRREG_ENGINE_DEVRT_EMU_DEVICES_H

#include "devrt.h"

namespace pairreg {
namespace devrt {
namespace emu {

// The calling thread's current device in *device, when the list has it:
// kErrorNoDevice for an empty list, kErrorInvalidDevice when the list has
// shrunk below the current device.
Status UsableCurrentDevice(int *device);

// Back to the default list, and device 0 for the calling thread.
void RestoreDefaultDevices();

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVRT_EMU_DEVICES_H
