// no_device_test.cpp -- the CUDA build of pairreg_accel on a machine without a usable GPU: one report line from the device count, exit status 255.
#include <gtest/gtest.h>

#include <cuda_runtime_api.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "pair_files.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

using pairreg_test::ProgramRun;
using pairreg_test::RunToEnd;
using pairreg_test::TempDir;

// Why the report cannot be expected here, or "" when no GPU is usable.
std::string UsableGpuReason() {
  if (std::system("nvidia-smi -L >/dev/null 2>&1") == 0)
    return "nvidia-smi lists a GPU";
  struct stat node;
  if (stat("/dev/nvidia0", &node) == 0) return "/dev/nvidia0 exists";
  int count = 0;
  if (cudaGetDeviceCount(&count) == cudaSuccess)
    return "the CUDA runtime reports " + std::to_string(count) + " device(s)";
  return "";
}

// The runtime's own text for why the device count fails in this process.
std::string DeviceCountFailure() {
  int count = 0;
  const cudaError_t error = cudaGetDeviceCount(&count);
  cudaGetLastError();
  return cudaGetErrorString(error);
}

struct Folder {
  const char *what;
  void (*fill)(const TempDir &dir);
};

// The device is chosen before the pair list is opened: whatever the folder
// holds, the driver gets no further and prints nothing of its own.
const Folder kFolders[] = {
    {"empty", [](const TempDir &) {}},
    {"with a pair to register",
     [](const TempDir &dir) {
       pairreg_test::WriteSmallPair(dir, "a.pgm", "b.pgm", "m1");
       dir.Write("pairs.lst", "a.pgm b.pgm m1\n");
     }},
};

TEST(PairregAccelCuda, WithoutAUsableGpuReportsTheDeviceCountAndExits255) {
  const std::string reason = UsableGpuReason();
  if (!reason.empty()) GTEST_SKIP() << "a GPU may be usable here: " << reason;
  const std::string expected =
      "CUDA error at meshalign:216: " + DeviceCountFailure() + "\n";
  for (const Folder &folder : kFolders) {
    SCOPED_TRACE(folder.what);
    TempDir dir;
    folder.fill(dir);
    const ProgramRun run = RunToEnd(PAIRREG_ACCEL_PROGRAM, {}, dir.path().string(), 60);
    ASSERT_FALSE(run.overran);
    EXPECT_EQ(expected, run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.signal);
    EXPECT_EQ(255, run.exitStatus);
  }
}

}  // namespace
