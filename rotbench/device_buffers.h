// device_buffers.h -- the benchmark's device side: the output buffer, the source array bound to the texture, and their release.
#ifndef PAIRREG_ROTBENCH_DEVICE_BUFFERS_H
#define PAIRREG_ROTBENCH_DEVICE_BUFFERS_H

#include <cstdint>

#include "devrt.h"

namespace pairreg {
namespace rotbench {

struct DeviceBuffers {
  float *d_data = nullptr;          // the kernel's output, width x height floats
  devrt::Array cu_array = nullptr;  // the source image, bound to the texture
};

// Allocates `size` bytes of output and clears them, so that pixels the
// grid does not reach read 0. Each failure ends through Error.
float *AllocateOutput(std::uint32_t size);

// Copies the width x height floats of `h_data` (`size` bytes) into a new
// array and binds `tex` to it wrapped, linearly filtered and normalised.
// Each failure ends through Error.
devrt::Array UploadSource(const float *h_data, int width, int height, std::uint32_t size,
                          devrt::Texture *tex);

// Copies `size` bytes of output into a new host block, freed with free().
float *DownloadOutput(const float *d_data, std::uint32_t size);

// Frees the output and then, only if that worked, the array; either failure
// ends through Error.
void ReleaseDeviceBuffers(const DeviceBuffers &buffers);

}  // namespace rotbench
}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_DEVICE_BUFFERS_H
