// rotation_benchmark.cpp -- the benchmark's flow: load, upload, time the kernel, report, write the result, release.
#include "rotation_benchmark.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench_error.h"
#include "device_buffers.h"
#include "host_buffers.h"
#include "image_files.h"
#include "throughput.h"
#include "timed_run.h"

namespace pairreg {
namespace rotbench {

const float angle = 0.5f;
devrt::Texture tex("tex");

namespace {

// Width x height x 4 as the 32-bit byte count every copy takes; an image
// too large for it is refused rather than silently wrapped.
std::uint32_t FloatImageBytesOrDie(const HostImage &img) {
  std::uint32_t size = 0;
  if (!FloatImageBytes(img.width, img.height, &size))
    Error("left.pgm is too large: %d x %d pixels do not fit in 4 GiB of floats.\n",
          img.width, img.height);
  return size;
}

float *ToFloats(const HostImage &img, std::uint32_t size) {
  float *h_data = static_cast<float *>(AllocateHostOrDie(size, "h_data"));
  BytesToFloats(img.pixels, size / sizeof(float), h_data);
  return h_data;
}

void ReportTiming(int width, int height, float elapsed) {
  std::printf("Processing time: %f (ms)\n", elapsed);
  std::fputs(ThroughputLine(width, height, elapsed).c_str(), stdout);
}

void WriteOutput(const float *h_odata, int width, int height, std::uint32_t size) {
  const std::size_t pixels = size / sizeof(float);
  unsigned char *out = static_cast<unsigned char *>(AllocateHostOrDie(pixels, "out"));
  FloatsToBytes(h_odata, pixels, out);
  WriteResultImage(out, width, height);
  std::free(out);
}

}  // namespace

int RunRotationBenchmark() {
  // Only feed the timing: the results go unchecked.
  devrt::Event start = nullptr, stop = nullptr;
  (void)devrt::EventCreate(&start);
  (void)devrt::EventCreate(&stop);

  const HostImage img = ReadSourceImage();
  const std::uint32_t size = FloatImageBytesOrDie(img);
  float *h_data = ToFloats(img, size);
  std::printf("Loaded left.pgm, %d x %d pixels\n", img.width, img.height);

  DeviceBuffers device;
  device.d_data = AllocateOutput(size);
  device.cu_array = UploadSource(h_data, img.width, img.height, size, &tex);
  const float elapsed =
      TimeTransform(device.d_data, img.width, img.height, angle, tex, start, stop);
  ReportTiming(img.width, img.height, elapsed);

  float *h_odata = DownloadOutput(device.d_data, size);
  WriteOutput(h_odata, img.width, img.height, size);
  std::free(h_data);
  std::free(h_odata);
  std::free(img.pixels);
  ReleaseDeviceBuffers(device);
  (void)devrt::ThreadExit();
  return 0;
}

}  // namespace rotbench
}  // namespace pairreg
