// failure_report_test.cpp -- every device failure the engine tests, on its first and a later call, ends the process with its report.
//
// Each case runs the probe program, which arms one failure of the emulated
// device and aligns a pair. A failure that leaves its error in the runtime
// gets the "CUDA error at meshalign:<line>" report on standard output and
// exit status 255; one the runtime does not hold (":only") shows the
// engine's own message on standard error and an abort. The operations
// after the launch check report with the message alone.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "devrt.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

using pairreg_test::ProgramRun;
using pairreg_test::RunToEnd;
using pairreg_test::TempDir;

constexpr int kStatus = 2;  // out of memory, in the runtime's numbering

ProgramRun Probe(const std::vector<std::string> &args) {
  TempDir dir;
  return RunToEnd(FAILURE_PROBE, args, dir.path().string());
}

std::string Report(int line) {
  return "CUDA error at meshalign:" + std::to_string(line) + ": " +
         pairreg::devrt::GetErrorString(kStatus) + "\n";
}

std::string Fail(const std::string &op, int call, bool only = false) {
  return op + ":" + std::to_string(call) + ":" + std::to_string(kStatus) + (only ? ":only" : "");
}

struct Case {
  const char *name;
  std::vector<std::string> args;
  int line;             // the runtime's report from this line, or 0
  std::string message;  // else the engine's message, then an abort
};

void ExpectOutcome(const Case &c, const ProgramRun &run) {
  if (c.line != 0) {
    EXPECT_EQ(Report(c.line), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(255, run.exitStatus);
  } else {
    EXPECT_EQ("", run.out);
    EXPECT_EQ(c.message, run.err);
    EXPECT_EQ(SIGABRT, run.signal);
  }
}

TEST(DeviceFailure, SetUpFailuresReportTheirLine) {
  const Case cases[] = {
      {"device count", {"--init", "--fail", Fail("GetDeviceCount", 1)}, 216, ""},
      {"device count, no error held", {"--init", "--fail", Fail("GetDeviceCount", 1, true)}, 0,
       "cudaGetDeviceCount failed.\n"},
      {"set device", {"--devices", "8,16,16", "--init", "--fail", Fail("SetDevice", 1)}, 236, ""},
      {"set device, no error held",
       {"--devices", "8,16", "--init", "--fail", Fail("SetDevice", 1, true)}, 0,
       "cudaSetDevice failed.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOutcome(c, Probe(c.args));
  }
}

// A 64-pixel pair has one level; a 128-pixel pair two (image levels 1, 0),
// so the second call of a level's operation is the finer level's.
TEST(DeviceFailure, LevelSetUpFailuresReportTheirLine) {
  const std::vector<std::string> one = {"--size", "64"}, two = {"--size", "128"};
  auto with = [](std::vector<std::string> args, const std::string &failure) {
    args.push_back("--fail");
    args.push_back(failure);
    return args;
  };
  const Case cases[] = {
      {"result buffer", with(one, Fail("Malloc", 1)), 573, ""},
      {"result buffer of the second level", with(two, Fail("Malloc", 2)), 573, ""},
      {"result buffer, no error held", with(two, Fail("Malloc", 2, true)), 0,
       "cudaMalloc of result (384) failed\n"},
      {"map array", with(one, Fail("MallocArray", 1)), 580, ""},
      {"map array of the second level", with(two, Fail("MallocArray", 4)), 580, ""},
      {"map array, no error held", with(one, Fail("MallocArray", 1, true)), 0,
       "cudaMallocArray failed\n"},
      {"image array", with(one, Fail("MallocArray", 2)), 589, ""},
      {"image array, no error held", with(one, Fail("MallocArray", 2, true)), 0,
       "cudaMallocArray failed.\n"},
      {"image upload", with(one, Fail("MemcpyToArray", 1)), 595, ""},
      {"image upload of image level 1, no error held", with(two, Fail("MemcpyToArray", 1, true)),
       0, "cudaMemcpyToArray (image[0][1]) failed.\n"},
      {"reference array", with(one, Fail("MallocArray", 3)), 602, ""},
      {"reference upload", with(one, Fail("MemcpyToArray", 2)), 608, ""},
      {"reference upload, no error held", with(one, Fail("MemcpyToArray", 2, true)), 0,
       "cudaMemcpyToArray (image[1][0]) failed.\n"},
      {"map binding", with(one, Fail("BindTextureToArray", 1)), 638, ""},
      {"image binding", with(one, Fail("BindTextureToArray", 2)), 644, ""},
      {"reference binding", with(one, Fail("BindTextureToArray", 3)), 650, ""},
      {"reference binding of the second level", with(two, Fail("BindTextureToArray", 6)), 650, ""},
      {"binding, no error held", with(one, Fail("BindTextureToArray", 3, true)), 0,
       "Could not bind texture.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOutcome(c, Probe(c.args));
  }
}

TEST(DeviceFailure, SweepAndReleaseFailuresReportAsTheEngineChecksThem) {
  auto on64 = [](const std::string &failure) {
    return std::vector<std::string>{"--size", "64", "--fail", failure};
  };
  const Case cases[] = {
      // Per sweep: the map upload and the wait after sweep 0's untimed launch.
      {"first map upload", on64(Fail("MemcpyToArray", 3)), 675, ""},
      {"a later map upload", on64(Fail("MemcpyToArray", 40)), 675, ""},
      {"map upload, no error held", on64(Fail("MemcpyToArray", 40, true)), 0,
       "cudaMemcpyToArray (propMap) failed.\n"},
      {"wait after the untimed launch", on64(Fail("Synchronize", 1)), 693, ""},
      {"wait after the untimed launch, no error held", on64(Fail("Synchronize", 1, true)), 0,
       "cudaThreadSynchronize failed.\n"},
      // The launch check reads the error itself, so its report is the message.
      {"untimed launch", on64(Fail("Launch", 1)), 0, "Kernel execution failed"},
      {"timed launch", on64(Fail("Launch", 2)), 0, "Kernel execution failed"},
      {"a later launch", on64(Fail("Launch", 77)), 0, "Kernel execution failed"},
      // An unchecked failure stays the runtime's error until the launch check.
      {"start record", on64(Fail("EventRecord", 1)), 0, "Kernel execution failed"},
      {"event creation", on64(Fail("EventCreate", 1)), 0, "Kernel execution failed"},
      {"stop record of sweep 0", on64(Fail("EventRecord", 2)), 0, "cudaEventRecord failed.\n"},
      {"event wait of sweep 0", on64(Fail("EventSynchronize", 1)), 0,
       "cudaEventSynchronize failed.\n"},
      {"elapsed time of sweep 0", on64(Fail("EventElapsedTime", 1)), 0,
       "cudaEventElapsedTime failed.\n"},
      {"wait after the timing", on64(Fail("Synchronize", 2)), 0, "cudaThreadSynchronize failed.\n"},
      {"first read-back", on64(Fail("MemcpyToHost", 1)), 0, "cudaMemcpy failed.\n"},
      {"a later read-back", on64(Fail("MemcpyToHost", 200)), 0, "cudaMemcpy failed.\n"},
      {"free of the result", on64(Fail("Free", 1)), 0, "free of d_result failed.\n"},
      {"free of the map array", on64(Fail("FreeArray", 1)), 0, "free of cu_map failed.\n"},
      {"free of the image array", on64(Fail("FreeArray", 2)), 0, "free of cu_img failed.\n"},
      {"free of the reference array", on64(Fail("FreeArray", 3)), 0, "free of cu_ref failed.\n"},
      // The end of the call.
      {"final stop record", on64(Fail("EventRecord", 3)), 0, "cudaEventRecord failed.\n"},
      {"final event wait", on64(Fail("EventSynchronize", 2)), 0, "cudaEventSynchronize failed.\n"},
      {"final elapsed time", on64(Fail("EventElapsedTime", 2)), 0,
       "cudaEventElapsedTime failed.\n"},
      {"final wait", on64(Fail("Synchronize", 3)), 0, "cudaThreadSynchronize failed.\n"},
      {"device reset", on64(Fail("DeviceReset", 1)), 0, "cudaDeviceReset failed.\n"},
      // No device call: the size check at the entry.
      {"images of 128 x 64", {"--size", "128x64"}, 0,
       "Image size must be a power of 2 and must match other image size.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOutcome(c, Probe(c.args));
  }
}

// Results the engine does not look at change nothing when only the status
// says failure; nor does a properties read that fails outright, which the
// device choice passes over.
TEST(DeviceFailure, IgnoredResultsChangeNothing) {
  for (const std::string &failure :
       {Fail("EventCreate", 1, true), Fail("EventCreate", 2, true),
        Fail("CreateChannelDesc", 1, true), Fail("EventRecord", 1, true),
        Fail("GetDeviceProperties", 1, true), Fail("GetDeviceProperties", 1)}) {
    SCOPED_TRACE(failure);
    const ProgramRun run = Probe({"--devices", "4,8", "--init", "--size", "64", "--fail", failure});
    EXPECT_EQ(0, run.exitStatus) << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_EQ("", run.err);
  }
}

}  // namespace
