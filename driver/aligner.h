// aligner.h -- which aligner this build of the driver calls, and the device set-up that goes with it.
//
// The driver source is built twice: pairreg_host aligns on the host with
// CPUAlign; pairreg_accel (compiled with PAIRREG_DRIVER_ACCEL) chooses the
// GPU first and aligns with GPUAlign. Both take the same sixteen arguments.
#ifndef PAIRREG_DRIVER_ALIGNER_H
#define PAIRREG_DRIVER_ALIGNER_H

#ifdef PAIRREG_DRIVER_ACCEL
#include <pairreg/meshalign.h>

inline void SetUpAligner() { GPUInit(); }
constexpr auto *Aligner = &GPUAlign;
#else
#include <pairreg/hostalign.h>

inline void SetUpAligner() {}
constexpr auto *Aligner = &CPUAlign;
#endif

#endif  // PAIRREG_DRIVER_ALIGNER_H
