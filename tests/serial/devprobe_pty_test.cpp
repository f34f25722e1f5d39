// devprobe_pty_test.cpp -- one whole probe over a pseudo-terminal with smag and a simulated Magellan device.
#include <pairreg/devprobe.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "simulated_magellan.h"

namespace {

TEST(DevprobeEndToEnd, ReadsTheMagellanVersionOfADeviceSilentInSpaceballMode) {
  const std::string version = "v  MAGELLAN  Version 6.60  3Dconnexion GmbH 05/11/97\r";
  pairreg_test::SimulatedMagellan device(version);
  char buf[128];

  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  const int result = devprobe(device.port().c_str(), buf, sizeof buf);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const std::string message = testing::internal::GetCapturedStderr();

  EXPECT_EQ(0, result);
  EXPECT_EQ("", message);
  EXPECT_STREQ("v  MAGELLAN  Version 6.60  3Dconnexion GmbH 05/11/97\n", buf);
  // Nothing in Spaceball mode; then the initialisation and the version query.
  EXPECT_EQ("m3\rvQ\r", device.Received());
  // A measurement for the record, not a check: the probe sleeps 2 s by design.
  std::printf("devprobe over a pseudo-terminal took %.3f s\n", took.count());
}

}  // namespace
