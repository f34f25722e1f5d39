// rotbench_failures_test.cpp -- the benchmark's flow with device failures injected on the emulation: each message and abort, the results it ignores.
//
// Every run happens in a child (a death test), so that its aborts, its
// working folder and its device state stay out of this process, which
// never touches the device itself: the children are forked from a process
// without worker threads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "devrt_emulation.h"
#include "rotation_benchmark.h"
#include "rotation_model.h"
#include "temp_dir.h"

namespace {

namespace emu = pairreg::devrt::emu;
using emu::FailureEffect;
using emu::Op;
using pairreg_test::TempDir;

// Moves the child into `folder` with the emulated device at its defaults
// and its worker threads started. The progress lines are dropped: "out.pgm",
// standard error and the exit tell what happened.
void EnterRunFolder(const std::string &folder) {
  if (chdir(folder.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr)
    std::_Exit(126);
  emu::ResetControls();
}

[[noreturn]] void RunAndExit() { std::exit(pairreg::rotbench::RunRotationBenchmark()); }

// The whole benchmark in `folder` with one injected failure armed (none
// when `nthCall` is 0).
[[noreturn]] void RunWithFailure(const std::string &folder, Op op, int nthCall,
                                 FailureEffect effect) {
  EnterRunFolder(folder);
  if (nthCall > 0) emu::InjectFailure(op, nthCall, pairreg::devrt::kErrorUnknown, effect);
  RunAndExit();
}

// The whole benchmark in `folder` with only `headroom` bytes of address
// space left above what the child maps once the device is up.
[[noreturn]] void RunWithAddressSpace(const std::string &folder, std::size_t headroom) {
  EnterRunFolder(folder);
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroom;
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(125);
  RunAndExit();
}

// On an abort, appends the operations made so far to standard error, then
// dies of the abort as before.
extern "C" void PrintTraceAndDie(int) {
  std::fputs("trace:", stderr);
  for (const emu::TraceEntry &entry : emu::Trace()) std::fprintf(stderr, " %s", emu::OpName(entry.op));
  std::fflush(stderr);
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

class RotbenchFailures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rotbench_test::WritePgm(dir_.File("left.pgm"), rotbench_test::VariedImage(16, 8)));
  }
  std::string folder() const { return dir_.path().string(); }

  TempDir dir_;
};

struct FailureCase {
  Op op;
  int nthCall;
  const char *message;  // the whole of standard error
  bool wroteResult;     // failed after "out.pgm" was written
};

const FailureCase kFailures[] = {
    {Op::kMalloc, 1, "cudaMalloc failed\n", false},
    {Op::kMemset, 1, "cudaMemset failed.\n", false},
    {Op::kMallocArray, 1, "cudaMallocArray failed.\n", false},
    {Op::kMemcpyToArray, 1, "cudaMemcpyToArray failed.\n", false},
    {Op::kBindTextureToArray, 1, "Could not bind texture.\n", false},
    // A warm-up launch that could not start is skipped without a word; its
    // status stays the last error until the check after the timed launch.
    {Op::kLaunch, 1, "Kernel execution failed", false},
    {Op::kSynchronize, 1, "cudaThreadSynchronize failed.\n", false},  // after the warm-up
    {Op::kLaunch, 2, "Kernel execution failed", false},                // the timed launch
    {Op::kGetLastError, 1, "Kernel execution failed", false},
    {Op::kEventRecord, 2, "cudaEventRecord failed.\n", false},  // the stop event
    {Op::kEventSynchronize, 1, "cudaEventSynchronize failed.\n", false},
    {Op::kEventElapsedTime, 1, "cudaEventElapsedTime failed.\n", false},
    {Op::kSynchronize, 2, "cudaThreadSynchronize failed.\n", false},  // after the timing
    {Op::kMemcpyToHost, 1, "cudaMemcpy failed.\n", false},
    {Op::kFree, 1, "free'ing data structures failed.\n", true},
    {Op::kFreeArray, 1, "free'ing data structures failed.\n", true},
    // A start record that really fails leaves its status as the thread's
    // last error, so the check after the timed launch reports it: the
    // runtime behaves so, and the benchmark keeps it.
    {Op::kEventRecord, 1, "Kernel execution failed", false},
};

// The message as a regular expression matching the whole of standard error.
std::string Exactly(const std::string &message) {
  std::string pattern = "^";
  for (char c : message) {
    if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

TEST_F(RotbenchFailures, EachCheckedOperationAbortsWithItsMessage) {
  for (const FailureCase &c : kFailures) {
    SCOPED_TRACE(testing::Message() << emu::OpName(c.op) << " call " << c.nthCall);
    std::filesystem::remove(dir_.File("out.pgm"));
    EXPECT_EXIT(RunWithFailure(folder(), c.op, c.nthCall, FailureEffect::kOperationFails),
                testing::KilledBySignal(SIGABRT), Exactly(c.message));
    EXPECT_EQ(c.wroteResult, std::filesystem::exists(dir_.File("out.pgm")));
  }
}

TEST_F(RotbenchFailures, FailedFreeLeavesTheArrayAndTheDeviceAsTheyAre) {
  EXPECT_EXIT(
      {
        std::signal(SIGABRT, PrintTraceAndDie);
        RunWithFailure(folder(), Op::kFree, 1, FailureEffect::kOperationFails);
      },
      testing::KilledBySignal(SIGABRT),
      "^free'ing data structures failed\\.\ntrace:.* MemcpyToHost Free$");
}

TEST_F(RotbenchFailures, UnwritableResultAbortsWithTheLibrarysMessage) {
  std::filesystem::create_directory(dir_.File("out.pgm"));
  EXPECT_EXIT(RunWithFailure(folder(), Op::kMalloc, 0, FailureEffect::kOperationFails),
              testing::KilledBySignal(SIGABRT), "^Could not write image: [^\n]+\n\n$");
}

TEST_F(RotbenchFailures, HostAllocationFailureAbortsWithItsMessage) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer reserves the address space this test limits";
#endif
  // 4 MiB of pixels fit the headroom; their 16 MiB of floats do not.
  ASSERT_TRUE(rotbench_test::WritePgm(dir_.File("left.pgm"), rotbench_test::VariedImage(2048, 2048)));
  EXPECT_EXIT(RunWithAddressSpace(folder(), std::size_t{8} << 20), testing::KilledBySignal(SIGABRT),
              "^Out of host memory: 16777216 bytes for h_data\\.\n$");
}

// Operations whose results the benchmark ignores: a failure they only
// report changes nothing.
TEST_F(RotbenchFailures, IgnoredResultsChangeNothing) {
  EXPECT_EXIT(RunWithFailure(folder(), Op::kMalloc, 0, FailureEffect::kOperationFails),
              testing::ExitedWithCode(0), "^$");
  const std::string reference = dir_.Read("out.pgm");
  ASSERT_FALSE(reference.empty());
  const struct {
    Op op;
    int nthCall;
  } kIgnored[] = {{Op::kEventCreate, 1},       {Op::kEventCreate, 2}, {Op::kEventRecord, 1},
                  {Op::kCreateChannelDesc, 1}, {Op::kThreadExit, 1}};
  for (const auto &c : kIgnored) {
    SCOPED_TRACE(emu::OpName(c.op));
    std::filesystem::remove(dir_.File("out.pgm"));
    EXPECT_EXIT(RunWithFailure(folder(), c.op, c.nthCall, FailureEffect::kStatusOnly),
                testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(reference, dir_.Read("out.pgm"));
  }
}

}  // namespace
