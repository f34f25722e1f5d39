// rotbench_program_test.cpp -- the emulated rotbench run end to end in temporary folders: its lines, "out.pgm" against the model, a missing source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"
#include "rotation_model.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Lines;
using pairreg_test::ProgramRun;
using pairreg_test::RunToEnd;
using pairreg_test::TempDir;
using rotbench_test::Gray;

ProgramRun RunRotbench(const TempDir &dir) {
  // The folder is the program's working folder, so its relative "left.pgm" and "out.pgm" resolve
  // there.
  return RunToEnd(ROTBENCH_PROGRAM, {}, dir.path().string());
}

// The file library's message for a read of "left.pgm" from `folder`.
std::string ReadFailureMessage(const std::string &folder) {
  char previous[4096];
  // The read must use the same relative name as the program, in case the message quotes it, so
  // this process changes folder for the call and goes back afterwards. An empty result tells the
  // caller that a change of folder failed.
  if (getcwd(previous, sizeof previous) == nullptr || chdir(folder.c_str()) != 0) return "";
  char msg[4096] = "";
  unsigned char *pixels = nullptr;
  int width = 0, height = 0;
  ReadImage("left.pgm", &pixels, &width, &height, -1, -1, -1, -1, msg);
  if (chdir(previous) != 0) return "";
  return msg;
}

struct SizeCase {
  const char *name;
  int width, height;
};

// 12 x 10 leaves columns 8..11 and rows 8..9 outside the grid.
const SizeCase kSizes[] = {{"whole blocks", 16, 8}, {"partial blocks", 12, 10}};

TEST(RotbenchProgram, PrintsItsThreeLinesAndWritesTheModelsRotation) {
  for (const SizeCase &c : kSizes) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Gray source = rotbench_test::VariedImage(c.width, c.height);
    ASSERT_TRUE(rotbench_test::WritePgm(dir.File("left.pgm"), source));
    const ProgramRun run = RunRotbench(dir);
    ASSERT_EQ(0, run.exitStatus) << run.err;
    EXPECT_EQ("", run.err);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(3u, lines.size()) << run.out;
    EXPECT_EQ("Loaded left.pgm, " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                  " pixels",
              lines[0]);
    // Timings differ from run to run, so only the shape of these two lines is checked; "inf" is
    // what a measured time of zero gives.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Processing time: \d+\.\d{6} \(ms\))")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"((\d+\.\d\d|inf) Mpixels/sec)")))
        << lines[2];

    const Gray out = rotbench_test::ReadPgm(dir.File("out.pgm"));
    // The angle is in radians and has to match the one the program rotates by, or every pixel
    // comparison loses its meaning.
    const Gray expected = rotbench_test::ModelOutput(source, 0.5f);
    // ReadPgm returns a 0 x 0 image when the file cannot be read, so a missing result stops here,
    // before At, which does no bounds check, indexes the pixels.
    ASSERT_EQ(c.width, out.width);
    ASSERT_EQ(c.height, out.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(expected.At(x, y), out.At(x, y)) << "pixel " << x << ", " << y;
  }
}

TEST(RotbenchProgram, PixelsOutsideTheGridAreZero) {
  TempDir dir;
  // No zero anywhere in the source, so a 0 can only come from the cleared margin.
  Gray source = rotbench_test::VariedImage(12, 10);
  // Values become 100 to 199. Bilinear weights are not negative and sum to 1, so each interpolated
  // pixel inside the grid stays at 100 or more.
  for (unsigned char &p : source.pixels) p = static_cast<unsigned char>(100 + p % 100);
  ASSERT_TRUE(rotbench_test::WritePgm(dir.File("left.pgm"), source));
  const ProgramRun run = RunRotbench(dir);
  ASSERT_EQ(0, run.exitStatus) << run.err;
  const Gray out = rotbench_test::ReadPgm(dir.File("out.pgm"));
  ASSERT_EQ(12, out.width);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      // Whole 8 x 8 blocks only: 12 / 8 * 8 = 8 columns and 10 / 8 * 8 = 8 rows, which leaves 56
      // of the 120 pixels as margin.
      const bool inGrid = x < 8 && y < 8;
      if (inGrid)
        EXPECT_NE(0, out.At(x, y)) << "pixel " << x << ", " << y;
      else
        EXPECT_EQ(0, out.At(x, y)) << "pixel " << x << ", " << y;
    }
}

TEST(RotbenchProgram, MissingSourceAbortsWithTheLibrarysMessage) {
  TempDir dir;
  // Taken from the same folder, still without a "left.pgm", so both reads fail alike and the texts
  // can be compared whole.
  const std::string libraryMessage = ReadFailureMessage(dir.path().string());
  ASSERT_NE("", libraryMessage);
  const ProgramRun run = RunRotbench(dir);
  EXPECT_EQ(SIGABRT, run.signal);
  EXPECT_EQ("ReadImage failed: " + libraryMessage + "\n", run.err);
  // Empty output shows that the abort comes before the "Loaded" line is printed.
  EXPECT_EQ("", run.out);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.pgm")));
}

}  // namespace
