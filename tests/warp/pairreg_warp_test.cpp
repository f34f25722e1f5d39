// pairreg_warp_test.cpp -- pairreg_warp run as a program: output formats and sizes, the reference found through the map, bad input.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>
#include <pairreg/warp.h>

#include "pair_files.h"
#include "program_run.h"
#include "folder_listing.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Lines;
using pairreg_test::ProgramRun;
using pairreg_test::RunToEnd;
using pairreg_test::Listing;
using pairreg_test::TempDir;
using Pixels = std::vector<unsigned char>;

// Runs the program inside `dir`, so the tests can pass bare names such as image.pgm. The child
// changes folder before execv, so a relative PAIRREG_WARP_PROGRAM would be looked up in the test's
// folder. Output and exit status come back in the ProgramRun; nothing is asserted here.
ProgramRun Warp(const TempDir &dir, const std::vector<std::string> &args) {
  return RunToEnd(PAIRREG_WARP_PROGRAM, args, dir.path().string());
}

// A failed read marks the test as failed but doesn't stop it, and returns an empty vector. Callers
// therefore start width and height at 0 and assert both before they index any pixel.
Pixels ReadBack(const std::string &path, int *width, int *height) {
  unsigned char *pixels = nullptr;
  char error[4096];
  if (!ReadImage(path.c_str(), &pixels, width, height, -1, -1, -1, -1, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  // One byte per pixel. The cast makes the product a size_t before it can overflow int, and the
  // copy has to be taken before the buffer is freed.
  Pixels copy(pixels, pixels + static_cast<std::size_t>(*width) * *height);
  std::free(pixels);
  return copy;
}

// A 128 x 128 demo pair in `dir` (image.pgm, reference.pgm, truth.map naming
// reference.pgm), a 64 x 64 reference of the same name in sub/ beside a copy
// of the map, and broken inputs. Returns the image warped through the true
// map into kWarped x kWarped pixels, as the library makes it.
constexpr int kWarped = 160;

// The failed expectations in here don't return early, so the later files are still written after
// one. `truth.map` must exist before it is copied into sub/.
Pixels WriteInputs(const TempDir &dir) {
  DemoPair pair;
  char error[4096];
  EXPECT_EQ(1, MakeDemoPair(128, 5, 20.0, &pair, error)) << error;
  EXPECT_EQ(1, WriteDemoPair(&pair, dir.path().c_str(), error)) << error;
  const MapGrid truth{pair.truth, pair.truthLevel, pair.truthWidth, pair.truthHeight, 0, 0};
  // 160 is larger than any output the tests compare with it (130 x 129 at most), so one warp
  // serves as the expected result for each size: a smaller output is its top left corner.
  Pixels warped(kWarped * kWarped);
  EXPECT_EQ(1, WarpImage(pair.image, 128, 128, &truth, kWarped, kWarped, 0, warped.data(), error));
  // Only after the warp, which still reads pair.image and the grid taken from pair.truth.
  FreeDemoPair(&pair);
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::copy_file(dir.File("truth.map"), dir.File("sub/truth.map"));
  // Same name as the 128 x 128 reference but half the side, so the output's size tells which of
  // the two files was used.
  dir.Write("sub/reference.pgm", pairreg_test::PgmBytes(64));
  // Width and height differ, so that swapping them would show.
  dir.Write("small.pgm", pairreg_test::PgmBytes(48, 0.0, 40));
  // The header promises 128 * 128 = 16384 bytes of pixels, but only five follow.
  dir.Write("broken.pgm", "P5\n128 128\n255\nshort");
  // Ends after the node counts: no offsets, no image names and no nodes.
  dir.Write("broken.map", "M1\n6\n3 3\n");
  dir.Write("one-row.map", pairreg_test::IdentityMapBytes(6, 1));
  // The map itself is well formed; only gone.pgm, which is never written, is absent.
  dir.Write("lost-reference.map", pairreg_test::IdentityMapBytes(6, 3, "image.pgm", "gone.pgm"));
  dir.Write("bare-names.map", pairreg_test::IdentityMapBytes(6, 3, "image", "reference"));
  std::string notANumber = pairreg_test::IdentityMapBytes(6, 3, "image.pgm", "reference.pgm");
  // The offset is counted from the end of the file, so the length of the text header doesn't
  // matter. The nine nodes take 9 * 12 = 108 bytes; going back 5 * 12 = 60 lands on byte 48 of
  // them, the start of node index 4, which is (1, 1) in rows of three.
  const float nan = std::nanf("");
  // Node (1, 1)'s x: the fifth of nine nodes of three floats.
  std::memcpy(&notANumber[notANumber.size() - 5 * 3 * sizeof(float)], &nan, sizeof nan);
  dir.Write("nan.map", notANumber);
  return warped;
}

TEST(PairregWarp, HelpGoesToStandardOutput) {
  TempDir dir;
  const ProgramRun run = Warp(dir, {"--help"});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(0u, run.out.find("Usage: pairreg_warp IMAGE MAP OUTPUT [--size W H] [--reference REF]\n"));
  EXPECT_EQ("", run.err);
}

TEST(PairregWarp, WritesTheWarpedImageInTheFormatItsNameSays) {
  TempDir dir;
  const Pixels expected = WriteInputs(dir);
  // The upper-case ending checks that the format is chosen without regard to case.
  for (const char *name : {"out.pgm", "out.tif", "out.TIFF"}) {
    SCOPED_TRACE(name);
    const ProgramRun run = Warp(dir, {"image.pgm", "truth.map", name});
    ASSERT_EQ(0, run.exitStatus) << run.err;
    EXPECT_EQ(std::string("pairreg_warp: wrote ") + name + " (128 x 128 pixels)\n", run.err);
    int width = 0, height = 0;
    const Pixels out = ReadBack(dir.File(name), &width, &height);
    ASSERT_EQ(128, width);
    ASSERT_EQ(128, height);
    // The two buffers have different row lengths: pixel (5, 2) is at 2 * 160 + 5 = 325 in
    // `expected` and at 2 * 128 + 5 = 261 in `out`.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) ASSERT_EQ(expected[y * kWarped + x], out[y * width + x]);
  }
  // Checked once after the three successful runs: no name containing .pairreg- may be left beside
  // the outputs.
  for (const std::string &name : Listing(dir)) EXPECT_EQ(std::string::npos, name.find(".pairreg-")) << name;
}

TEST(PairregWarp, TheOutputSizeComesFromTheReferenceOrTheOptions) {
  TempDir dir;
  const Pixels full = WriteInputs(dir);
  struct Case { const char *name; std::vector<std::string> args; int width, height; };
  // In the first case both sub/reference.pgm and reference.pgm exist, so 64 x 64 proves that the
  // map's own folder is tried before the working folder. The `--size` cases put the option before
  // and after the file names, and go both below and beyond the 128 x 128 reference.
  const Case cases[] = {
      {"reference beside the map first", {"image.pgm", "sub/truth.map", "out.pgm"}, 64, 64},
      {"reference as named", {"image.pgm", "truth.map", "out.pgm"}, 128, 128},
      {"--reference", {"image.pgm", "truth.map", "out.pgm", "--reference", "small.pgm"}, 48, 40},
      {"--size", {"--size", "100", "30", "image.pgm", "truth.map", "out.pgm"}, 100, 30},
      {"--size past the reference", {"image.pgm", "truth.map", "out.pgm", "--size", "130", "129"},
       130, 129},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes the same out.pgm, so from the second one on an existing output is replaced
    // as well.
    const ProgramRun run = Warp(dir, c.args);
    ASSERT_EQ(0, run.exitStatus) << run.err;
    int width = 0, height = 0;
    const Pixels out = ReadBack(dir.File("out.pgm"), &width, &height);
    ASSERT_EQ(c.width, width);
    ASSERT_EQ(c.height, height);
    // The reference frame does not move with the output's size: every
    // output is the same warp cut off at its size.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(full[y * kWarped + x], out[y * width + x]) << "at " << x << ", " << y;
  }
}

TEST(PairregWarp, NamesWithoutExtensionAreFoundAsTheFileLibraryFindsThem) {
  TempDir dir;
  WriteInputs(dir);
  // Both lookups are covered: the image is given as "image" on the command line, and the map names
  // its reference as "reference". The size 128 x 128 in the message can only be reported once
  // reference.pgm has been found.
  const ProgramRun run = Warp(dir, {"image", "bare-names.map", "out.pgm"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  EXPECT_EQ("pairreg_warp: wrote out.pgm (128 x 128 pixels)\n", run.err);
}

// A bad input ends with status 1, a command line that cannot be used with
// status 2 and a second line that points to the help.
TEST(PairregWarp, BadInputEndsWithOneLineAndWritesNothing) {
  TempDir dir;
  WriteInputs(dir);
  // Made before the listing below is taken, so that it counts as part of the starting state.
  std::filesystem::create_directory(dir.path() / "folder.pgm");
  // `start` is compared with the beginning of the first error line. Where it ends in a line feed
  // it fixes the whole line; where it ends in ": " the reason that follows is left open.
  struct Case { const char *name; std::vector<std::string> args; std::string start; int status = 1; };
  // The "too large" case is just one row over the limit: 65536 * 16384 is exactly 1073741824, and
  // 16385 rows add another 65536 pixels.
  const Case cases[] = {
      {"missing image", {"none.pgm", "truth.map", "out.pgm"}, "pairreg_warp: cannot read image none.pgm: "},
      {"truncated image", {"broken.pgm", "truth.map", "out.pgm"}, "pairreg_warp: cannot read image broken.pgm: "},
      {"missing map", {"image.pgm", "none.map", "out.pgm"}, "pairreg_warp: cannot read map none.map: "},
      {"truncated map", {"image.pgm", "broken.map", "out.pgm"}, "pairreg_warp: cannot read map broken.map: "},
      {"map with a node that is not a number", {"image.pgm", "nan.map", "out.pgm"},
       "pairreg_warp: cannot use map nan.map: the initial map has a node that is not a finite "
       "number (node 1, 1)\n"},
      {"map of one node", {"image.pgm", "one-row.map", "out.pgm"},
       "pairreg_warp: the map one-row.map must have at least 2 x 2 nodes (it has 1 x 1)\n"},
      {"reference of the map missing", {"image.pgm", "lost-reference.map", "out.pgm"},
       "pairreg_warp: cannot read the size of reference gone.pgm: "},
      {"--reference missing", {"image.pgm", "truth.map", "out.pgm", "--reference", "gone.pgm"},
       "pairreg_warp: cannot read the size of reference gone.pgm: "},
      {"zero width", {"image.pgm", "truth.map", "out.pgm", "--size", "0", "5"},
       "pairreg_warp: the output size 0 x 5 (from --size) must be positive\n", 2},
      {"negative height", {"image.pgm", "truth.map", "out.pgm", "--size", "5", "-2"},
       "pairreg_warp: the output size 5 x -2 (from --size) must be positive\n", 2},
      {"too large", {"image.pgm", "truth.map", "out.pgm", "--size", "65536", "16385"},
       "pairreg_warp: the output size 65536 x 16385 (from --size) is too large: at most 1073741824 pixels\n", 2},
      {"size not a number", {"image.pgm", "truth.map", "out.pgm", "--size", "5", "7x"},
       "pairreg_warp: --size needs two whole numbers, got \"7x\"\n", 2},
      {"size with one value", {"image.pgm", "truth.map", "out.pgm", "--size", "4"},
       "pairreg_warp: --size needs two values, W and H\n", 2},
      {"size and reference", {"image.pgm", "truth.map", "out.pgm", "--size", "5", "5", "--reference", "small.pgm"},
       "pairreg_warp: --size and --reference both set the output size: give one\n", 2},
      {"unknown format", {"image.pgm", "truth.map", "out.png"},
       "pairreg_warp: cannot write image out.png: the name must end in .pgm, .tif or .tiff\n"},
      {"missing folder", {"image.pgm", "truth.map", "no/out.pgm"},
       "pairreg_warp: cannot write image no/out.pgm: the folder no for no/out.pgm does not exist\n"},
      {"folder that is a file", {"image.pgm", "truth.map", "small.pgm/out.pgm"},
       "pairreg_warp: cannot write image small.pgm/out.pgm: small.pgm for small.pgm/out.pgm is not a folder\n"},
      {"output that is a folder", {"image.pgm", "truth.map", "folder.pgm"},
       "pairreg_warp: cannot write image folder.pgm: folder.pgm is a folder, not a file\n"},
      {"unknown option", {"image.pgm", "truth.map", "out.pgm", "--fast"},
       "pairreg_warp: unknown option --fast\n", 2},
  };
  // Taken once for all cases: since none may add or remove a file, the same set holds after each
  // run.
  const std::set<std::string> before = Listing(dir);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Warp(dir, c.args);
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ("", run.out);
    const std::vector<std::string> lines = Lines(run.err);
    // Must be an ASSERT, because lines[0] and, for status 2, lines[1] are indexed below.
    ASSERT_EQ(c.status == 2 ? 2u : 1u, lines.size()) << run.err;
    // Lines() strips the line feed, so it is put back for those values of `start` that end in one.
    EXPECT_EQ(0u, (lines[0] + "\n").find(c.start)) << lines[0];
    if (c.status == 2) {
      EXPECT_EQ("Try 'pairreg_warp --help' for more information.", lines[1]);
    }
    EXPECT_EQ(before, Listing(dir));
  }
}

// Under a file size limit (512 bytes) the write fails as on a full disk:
// one line, not the end of the program by SIGXFSZ.
TEST(PairregWarp, AnOutputBeyondTheFileSizeLimitFailsInOneLine) {
  TempDir dir;
  WriteInputs(dir);
  // The argument after the script becomes $0, which spares quoting the program's path. With exec
  // the program replaces the shell, so the signal and exit status seen here are its own. The 128 x
  // 128 output needs more than 16384 bytes, far over the limit.
  const ProgramRun run =
      RunToEnd("/bin/sh", {"-c", "ulimit -f 1 && exec \"$0\" image.pgm truth.map out.pgm",
                           PAIRREG_WARP_PROGRAM},
               dir.path().string());
  EXPECT_EQ(0, run.signal);
  EXPECT_EQ(1, run.exitStatus);
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(1u, lines.size()) << run.err;
  // Looks for the system's own text for EFBIG, so the message must give the real cause of the
  // failed write.
  EXPECT_NE(std::string::npos, lines[0].find(std::strerror(EFBIG))) << lines[0];
  // The part that fitted under the limit must not remain under the output's name.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.pgm")));
}

TEST(PairregWarp, AWrongArgumentCountIsAUsageError) {
  TempDir dir;
  // Counts of 0, 2 and 4 surround the required 3. The folder is left empty, so the count has to be
  // rejected before any of these names is opened. The first element is spelled out because the
  // list's element type is deduced from it.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, {"a", "b"}, {"a", "b", "c", "d"}}) {
    const ProgramRun run = Warp(dir, args);
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ("pairreg_warp: expected 3 arguments, got " + std::to_string(args.size()) +
                  "\nTry 'pairreg_warp --help' for more information.\n",
              run.err);
    EXPECT_EQ("", run.out);
  }
}

}  // namespace
