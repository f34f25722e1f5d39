// device_evaluator.cpp -- the device operations of a call, a level and a sweep, each checked and reported as the engine does.
#include "device_evaluator.h"

#include <algorithm>
#include <climits>

#include "device_check.h"
#include "fatal.h"
#include "eval_kernel.h"
#include "level_textures.h"

namespace pairreg {

namespace {

constexpr int kSumsPerTile = 6;

// The result's byte count as the kernel and the messages take it: an int.
int ByteCountArgument(std::size_t bytes) {
  return static_cast<int>(std::min<std::size_t>(bytes, INT_MAX));
}

std::size_t PlaneBytes(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(float);
}

}  // namespace

void DeviceEvaluator::BeginCall() {
  // The timing events only feed a figure nobody reads: their creation is
  // not checked.
  (void)devrt::EventCreate(&start_);
  (void)devrt::EventCreate(&stop_);
}

void DeviceEvaluator::BeforeLevels() {
  (void)devrt::CreateChannelDesc(&mapDesc_, 32, 32, 0, 0, devrt::kChannelFloat);
  (void)devrt::CreateChannelDesc(&imageDesc_, 32, 0, 0, 0, devrt::kChannelFloat);
  (void)devrt::CreateChannelDesc(&referenceDesc_, 32, 0, 0, 0, devrt::kChannelFloat);
}

void DeviceEvaluator::EndCall() {
  StopTiming();
  // The reset also destroys the events.
  RequireDeviceQuietly(devrt::DeviceReset(), "cudaDeviceReset failed.\n");
  start_ = stop_ = nullptr;
}

void DeviceEvaluator::BeginLevel(const EvalLevel &level) {
  // The kernel has no weight textures: weighing masked pixels as valid
  // would be silently wrong.
  if (level.imageWeight != nullptr || level.referenceWeight != nullptr) {
    Error("The device evaluator cannot take masks: register masked pairs on the host.\n");
  }
  level_ = level;
  AllocateLevel();
  UploadImages();
  BindTextures();
}

void DeviceEvaluator::AllocateLevel() {
  resultBytes_ = static_cast<std::size_t>(level_.tilesX) * level_.tilesY *
                 kSumsPerTile * sizeof(float);
  void *result = nullptr;
  RequireDevice(devrt::Malloc(&result, resultBytes_), kLineResultMalloc,
                "cudaMalloc of result (%d) failed\n", ByteCountArgument(resultBytes_));
  d_result = static_cast<float *>(result);
  RequireDevice(devrt::MallocArray(&cu_map, &mapDesc_, level_.nodesX, level_.nodesY),
                kLineMapArray, "cudaMallocArray failed\n");
}

void DeviceEvaluator::UploadImages() {
  const std::size_t bytes = PlaneBytes(level_.width, level_.height);
  RequireDevice(devrt::MallocArray(&cu_img, &imageDesc_, level_.width, level_.height),
                kLineImageArray, "cudaMallocArray failed.\n");
  RequireDevice(devrt::MemcpyToArray(cu_img, 0, 0, level_.image, bytes), kLineImageUpload,
                "cudaMemcpyToArray (image[0][%d]) failed.\n", level_.imageLevel);
  RequireDevice(
      devrt::MallocArray(&cu_ref, &referenceDesc_, level_.refWidth, level_.refHeight),
      kLineReferenceArray, "cudaMallocArray failed.\n");
  RequireDevice(devrt::MemcpyToArray(cu_ref, 0, 0, level_.reference, bytes),
                kLineReferenceUpload, "cudaMemcpyToArray (image[1][%d]) failed.\n",
                level_.imageLevel);
}

void DeviceEvaluator::BindTextures() {
  SetLevelTextureSettings();
  RequireDevice(devrt::BindTextureToArray(&mapTex, cu_map, &mapDesc_), kLineBindMap,
                "Could not bind texture.\n");
  RequireDevice(devrt::BindTextureToArray(&imgTex, cu_img, &imageDesc_), kLineBindImage,
                "Could not bind texture.\n");
  RequireDevice(devrt::BindTextureToArray(&refTex, cu_ref, &referenceDesc_),
                kLineBindReference, "Could not bind texture.\n");
}

void DeviceEvaluator::EndLevel() {
  RequireDeviceQuietly(devrt::Free(d_result), "free of d_result failed.\n");
  RequireDeviceQuietly(devrt::FreeArray(cu_map), "free of cu_map failed.\n");
  RequireDeviceQuietly(devrt::FreeArray(cu_img), "free of cu_img failed.\n");
  RequireDeviceQuietly(devrt::FreeArray(cu_ref), "free of cu_ref failed.\n");
  d_result = nullptr;
  cu_map = cu_img = cu_ref = nullptr;
}

void DeviceEvaluator::Start(const MeshNode *trialMap, int sweep) {
  const std::size_t mapBytes =
      static_cast<std::size_t>(level_.nodesX) * level_.nodesY * sizeof(MeshNode);
  RequireDevice(devrt::MemcpyToArray(cu_map, 0, 0, trialMap, mapBytes), kLineMapUpload,
                "cudaMemcpyToArray (propMap) failed.\n");
  if (sweep == 0) {
    // The first launch of a level pays the one-time costs; it is waited
    // for and left out of the timing.
    Launch();
    RequireDevice(devrt::Synchronize(), kLineWarmUpSynchronize,
                  "cudaThreadSynchronize failed.\n");
    (void)devrt::EventRecord(start_);
  }
  Launch();
  // A launch that could not start left its status as the last error.
  RequireDevice(devrt::GetLastError(), kLineLaunch, "Kernel execution failed");
  if (sweep == 0) StopTiming();
}

void DeviceEvaluator::Launch() {
  devrt::Dim3 grid, block;
  grid.x = static_cast<unsigned>(level_.tilesX);
  grid.y = static_cast<unsigned>(level_.tilesY);
  block.x = block.y = 16;
  // The launch's own status shows up as the last error, checked by the caller.
  (void)LaunchEvalKernel(grid, block, d_result, level_.spacing, level_.limitX,
                         level_.limitY, ByteCountArgument(resultBytes_), mapTex, imgTex,
                         refTex);
}

void DeviceEvaluator::StopTiming() {
  RequireDeviceQuietly(devrt::EventRecord(stop_), "cudaEventRecord failed.\n");
  RequireDeviceQuietly(devrt::EventSynchronize(stop_), "cudaEventSynchronize failed.\n");
  float milliseconds = 0.0f;
  RequireDeviceQuietly(devrt::EventElapsedTime(&milliseconds, start_, stop_),
                       "cudaEventElapsedTime failed.\n");
  RequireDeviceQuietly(devrt::Synchronize(), "cudaThreadSynchronize failed.\n");
}

void DeviceEvaluator::Wait(float *tileSums) {
  RequireDeviceQuietly(devrt::MemcpyToHost(tileSums, d_result, resultBytes_),
                       "cudaMemcpy failed.\n");
}

}  // namespace pairreg
