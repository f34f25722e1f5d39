// driver_program_test.cpp -- both builds of the driver end to end in temporary folders (pairreg_host, and pairreg_accel on the
// emulated device): line formats, pair order, failures and the mended list checks.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "pair_files.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

using pairreg_test::CountLines;
using pairreg_test::Lines;
using pairreg_test::ProgramRun;
using pairreg_test::RunProgram;
using pairreg_test::TempDir;
using pairreg_test::WriteSmallPair;

const char kCompleted[] = ": Image registration completed.\n";
// The last line of an iteration.
const char kRate[] = " pairs/min\n";
const char kStamp[] = R"(\d{6} \d{2}:\d{2}:\d{2}\.\d{6})";

// Each test runs for both driver programs: their lines, loop and failures
// are the same; only the aligner differs.
class Driver : public ::testing::TestWithParam<const char *> {
 protected:
  // Runs the driver in `dir` until it has registered `pairs` pairs, or to
  // its end when it stops by itself first.
  ProgramRun RunDriver(const TempDir &dir, int pairs) const {
    return RunProgram(GetParam(), {}, dir.path().string(),
                      [pairs](const std::string &out) { return CountLines(out, kRate) >= pairs; });
  }
};

INSTANTIATE_TEST_SUITE_P(Programs, Driver,
                         ::testing::Values(PAIRREG_HOST_PROGRAM, PAIRREG_ACCEL_PROGRAM),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           return std::string(info.index == 0 ? "pairreg_host" : "pairreg_accel");
                         });

// The image names of the "Going to register" lines, in order.
std::vector<std::string> RegisteredImages(const std::string &out) {
  static const std::regex going(std::string("^") + kStamp + ": Going to register images (\\S+) and (\\S+)$");
  std::vector<std::string> images;
  std::smatch match;
  for (const std::string &line : Lines(out))
    if (std::regex_match(line, match, going)) images.push_back(match[1]);
  return images;
}

TEST_P(Driver, PrintsEveryLineOfAnIterationInItsFormat) {
  TempDir dir;
  WriteSmallPair(dir, "a.pgm", "b.pgm", "m1");
  dir.Write("pairs.lst", "a.pgm b.pgm m1\n");
  const ProgramRun run = RunDriver(dir, 2);
  ASSERT_TRUE(run.stopped) << run.err;
  EXPECT_EQ("", run.err);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 9u);
  const std::string stamp = kStamp;
  const std::regex expected[] = {
      std::regex(stamp + ": Reading image pair list\\."),
      std::regex(stamp + ": Going to register images a\\.pgm and b\\.pgm"),
      std::regex(stamp + ": Read images and initial map"),
      std::regex(stamp + ": Image registration completed\\."),
      std::regex(R"(Processing rate = \d+\.\d pairs/min)"),
  };
  EXPECT_TRUE(std::regex_match(lines[0], expected[0])) << lines[0];
  for (std::size_t i = 1; i < 9; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_TRUE(std::regex_match(lines[i], expected[1 + (i - 1) % 4]));
  }
}

TEST_P(Driver, RegistersThePairsInListOrderAndWrapsAround) {
  TempDir dir;
  for (const char *n : {"1", "2", "3"})
    WriteSmallPair(dir, std::string("i") + n + ".pgm", std::string("r") + n + ".pgm",
                   std::string("m") + n);
  dir.Write("pairs.lst", "i1.pgm r1.pgm m1\ni2.pgm r2.pgm m2\ni3.pgm r3.pgm m3\n");
  const ProgramRun run = RunDriver(dir, 7);
  ASSERT_TRUE(run.stopped) << run.err;
  const std::vector<std::string> expected = {"i1.pgm", "i2.pgm", "i3.pgm", "i1.pgm",
                                             "i2.pgm", "i3.pgm", "i1.pgm"};
  const std::vector<std::string> images = RegisteredImages(run.out);
  ASSERT_GE(images.size(), expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(images.begin(), images.begin() + 7));
}

TEST_P(Driver, SevenTokensGiveTwoPairs) {
  TempDir dir;
  WriteSmallPair(dir, "i1.pgm", "r1.pgm", "m1");
  WriteSmallPair(dir, "i2.pgm", "r2.pgm", "m2");
  dir.Write("pairs.lst", "i1.pgm\nr1.pgm m1 i2.pgm\tr2.pgm\n\nm2 i1.pgm\n");
  const ProgramRun run = RunDriver(dir, 4);
  ASSERT_TRUE(run.stopped) << run.err;
  const std::vector<std::string> images = RegisteredImages(run.out);
  ASSERT_GE(images.size(), 4u);
  EXPECT_EQ((std::vector<std::string>{"i1.pgm", "i2.pgm", "i1.pgm", "i2.pgm"}),
            std::vector<std::string>(images.begin(), images.begin() + 4));
}

TEST_P(Driver, ImagesWithoutExtensionAreFoundByBasename) {
  TempDir dir;
  WriteSmallPair(dir, "a.pgm", "b.pgm", "m1");
  dir.Write("pairs.lst", "a b m1\n");
  const ProgramRun run = RunDriver(dir, 1);
  ASSERT_TRUE(run.stopped) << run.err;
  // The program may start the next iteration before it is killed.
  const std::vector<std::string> images = RegisteredImages(run.out);
  ASSERT_FALSE(images.empty());
  for (const std::string &image : images) EXPECT_EQ("a", image);
}

// Every failure ends the program with status 1 and one exact line on
// standard error, after the pairs before it were registered.
TEST_P(Driver, UnreadablePairEndsWithStatusOneAndItsLine) {
  struct Case {
    const char *name;
    const char *list;
    const char *err;
    int registeredBefore;
  };
  const Case cases[] = {
      {"missing image", "gone.pgm r1.pgm m1\n", "Could not read image gone.pgm\n", 0},
      {"missing reference", "i1.pgm gone.pgm m1\n", "Could not read image gone.pgm\n", 0},
      {"missing map", "i1.pgm r1.pgm m9\n", "Could not read map cmaps/m9.map\n", 0},
      {"map that is not a map", "i1.pgm r1.pgm bad\n", "Could not read map cmaps/bad.map\n", 0},
      {"missing image after good pairs", "i1.pgm r1.pgm m1 i1.pgm r1.pgm m1 gone r1.pgm m1\n",
       "Could not read image gone\n", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteSmallPair(dir, "i1.pgm", "r1.pgm", "m1");
    dir.Write("cmaps/bad.map", "M2\n6\n2 2\n0 0\na b\n");
    dir.Write("pairs.lst", c.list);
    const ProgramRun run = RunDriver(dir, 100);
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.registeredBefore, CountLines(run.out, kCompleted));
    EXPECT_EQ(c.registeredBefore + 1, CountLines(run.out, ": Going to register images "));
  }
}

// The aligner refuses images that are not square powers of two by ending
// the process; the pairs before it are registered, and the refused pair
// gets as far as its read line.
TEST_P(Driver, PairTheAlignerRefusesEndsTheRunAfterItsReadLine) {
  TempDir dir;
  WriteSmallPair(dir, "i1.pgm", "r1.pgm", "m1");
  dir.Write("wide.pgm", pairreg_test::PgmBytes(512, 0.0, 256));
  dir.Write("pairs.lst", "i1.pgm r1.pgm m1\ni1.pgm r1.pgm m1\nwide.pgm wide.pgm m1\n");
  const ProgramRun run = RunDriver(dir, 100);
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(SIGABRT, run.signal);
  EXPECT_EQ("Image size must be a power of 2 and must match other image size.\n", run.err);
  EXPECT_EQ(2, CountLines(run.out, kRate));
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(1u + 2 * 4 + 2, lines.size());  // start, two whole pairs, two lines of the third
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex(std::string(kStamp) + ": Read images and initial map")));
}

TEST_P(Driver, ListThatGivesNoPairEndsWithStatusOneAndOneLine) {
  const std::string longName(4096, 'n');
  struct Case { const char *name; bool write; std::string list; std::string err; };
  const Case cases[] = {
      {"no pairs.lst", false, "", "Could not read pair list pairs.lst\n"},
      {"empty pairs.lst", true, "", "No complete image pair in pairs.lst\n"},
      {"two tokens", true, "a.pgm b.pgm\n", "No complete image pair in pairs.lst\n"},
      {"token of 4096 characters", true, "a.pgm " + longName + " m1\n",
       "Name longer than 4095 characters in pairs.lst\n"},
      {"map name of 4086 characters", true, "a.pgm b.pgm " + std::string(4086, 'm') + "\n",
       "Map name longer than 4085 characters in pairs.lst\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.write) dir.Write("pairs.lst", c.list);
    const ProgramRun run = RunDriver(dir, 1);
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(c.err, run.err);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(std::string(kStamp) + ": Reading image pair list\\.")));
  }
}

TEST_P(Driver, NamesAtTheLimitsReachTheFileLibraryWhole) {
  const std::string mapName(4085, 'm');
  const std::string imageName(4095, 'i');
  struct Case { const char *name; std::string list; std::string err; };
  const Case cases[] = {
      {"map name of 4085 characters", "a.pgm b.pgm " + mapName + "\n",
       "Could not read map cmaps/" + mapName + ".map\n"},
      {"image name of 4095 characters", imageName + " b.pgm m1\n",
       "Could not read image " + imageName + "\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteSmallPair(dir, "a.pgm", "b.pgm", "m1");
    dir.Write("pairs.lst", c.list);
    const ProgramRun run = RunDriver(dir, 1);
    EXPECT_EQ(1, run.exitStatus);
    // Names of thousands of characters: compare without printing them.
    EXPECT_TRUE(c.err == run.err) << run.err.substr(0, 200);
  }
}

}  // namespace
