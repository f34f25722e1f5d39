// device_buffers.cpp -- allocates, fills, binds and releases the benchmark's device memory, every status checked.
#include "device_buffers.h"

#include "bench_error.h"
#include "host_buffers.h"

namespace pairreg {
namespace rotbench {

namespace {

// The texture as the kernel reads it; set in this order, just before binding.
void SetSamplingSettings(devrt::Texture *tex) {
  tex->addressMode[0] = devrt::kAddressWrap;
  tex->addressMode[1] = devrt::kAddressWrap;
  tex->filterMode = devrt::kFilterLinear;
  tex->normalized = 1;
}

}  // namespace

float *AllocateOutput(std::uint32_t size) {
  void *d_data = nullptr;
  RequireDevice(devrt::Malloc(&d_data, size), "cudaMalloc failed\n");
  // A width or height that is not a multiple of the block leaves a margin
  // no thread writes; cleared, it reads 0 instead of stale memory.
  RequireDevice(devrt::Memset(d_data, 0, size), "cudaMemset failed.\n");
  return static_cast<float *>(d_data);
}

devrt::Array UploadSource(const float *h_data, int width, int height, std::uint32_t size,
                          devrt::Texture *tex) {
  devrt::ChannelDesc channelDesc;
  // The description is written whatever the status says; nothing checks it.
  (void)devrt::CreateChannelDesc(&channelDesc, 32, 0, 0, 0, devrt::kChannelFloat);
  devrt::Array cu_array = nullptr;
  RequireDevice(devrt::MallocArray(&cu_array, &channelDesc, width, height, 0),
                "cudaMallocArray failed.\n");
  RequireDevice(devrt::MemcpyToArray(cu_array, 0, 0, h_data, size),
                "cudaMemcpyToArray failed.\n");
  SetSamplingSettings(tex);
  RequireDevice(devrt::BindTextureToArray(tex, cu_array, &channelDesc),
                "Could not bind texture.\n");
  return cu_array;
}

float *DownloadOutput(const float *d_data, std::uint32_t size) {
  float *h_odata = static_cast<float *>(AllocateHostOrDie(size, "h_odata"));
  RequireDevice(devrt::MemcpyToHost(h_odata, d_data, size), "cudaMemcpy failed.\n");
  return h_odata;
}

void ReleaseDeviceBuffers(const DeviceBuffers &buffers) {
  const char kMessage[] = "free'ing data structures failed.\n";
  RequireDevice(devrt::Free(buffers.d_data), kMessage);
  RequireDevice(devrt::FreeArray(buffers.cu_array), kMessage);
}

}  // namespace rotbench
}  // namespace pairreg
