// pairalign_test.cpp -- pairalign run as a program: help, bad arguments, unusable inputs and outputs, and a registration that writes its map.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>

#include "pair_files.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Lines;
using pairreg_test::ProgramRun;
using pairreg_test::RunToEnd;
using pairreg_test::TempDir;

ProgramRun Pairalign(const TempDir &dir, const std::vector<std::string> &args) {
  return RunToEnd(PAIRALIGN_PROGRAM, args, dir.path().string());
}

// The names of everything in `dir`, its subfolders included: a run that
// fails must leave no file behind, not even a temporary one.
std::set<std::string> Listing(const TempDir &dir) {
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path()))
    names.insert(entry.path().lexically_relative(dir.path()).string());
  return names;
}

// A 2 x 2 level-7 map over the 128 x 128 pair, every node at `value`, the
// grid at `offset`.
void WriteMapOf(const TempDir &dir, const std::string &name, float value, int offset = 0) {
  const MapElement node{value, value, 1.0f};
  const std::vector<MapElement> nodes(4, node);
  char error[4096];
  ASSERT_EQ(1, WriteMap(dir.File(name).c_str(), nodes.data(), 7, 2, 2, offset, offset, "image.pgm",
                        "reference.pgm", 0, error)) << error;
}

// A generated 128 x 128 pair in `dir`, and a few broken inputs beside it.
void WriteInputs(const TempDir &dir) {
  DemoPair pair;
  char error[4096];
  ASSERT_EQ(1, MakeDemoPair(128, 4, 20.0, &pair, error)) << error;
  ASSERT_EQ(1, WriteDemoPair(&pair, dir.path().c_str(), error)) << error;
  FreeDemoPair(&pair);
  dir.Write("small.pgm", pairreg_test::PgmBytes(64));
  dir.Write("odd.pgm", "P5\n100 100\n255\n" + std::string(100 * 100, '\x40'));
  dir.Write("broken.pgm", "P5\n128 128\n255\nshort");
  dir.Write("one-node.map", pairreg_test::IdentityMapBytes(7, 1));
  dir.Write("broken.map", "M1\n7\n2 2\n");
  dir.Write("empty.pgm", "");
  std::filesystem::create_directories(dir.path() / "folder.pgm");
  WriteMapOf(dir, "nan.map", NAN);
  WriteMapOf(dir, "far.map", 1e30f);
  WriteMapOf(dir, "zero.map", 0.0f);
  WriteMapOf(dir, "off.map", 0.0f, 2000000000);
}

TEST(Pairalign, HelpGoesToStandardOutput) {
  TempDir dir;
  for (const char *flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const ProgramRun run = Pairalign(dir, {flag});
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(0u, run.out.find("Usage: pairalign IMAGE REFERENCE INITIAL_MAP OUTPUT_MAP\n"));
    EXPECT_EQ("", run.err);
  }
}

// A command line that cannot be used ends with status 2 and a pointer to
// the help; names that no map file could hold are refused inputs, status 1.
TEST(Pairalign, BadArgumentsEndWithTheirStatusAndAMessage) {
  TempDir dir;
  const std::string help = "Try 'pairalign --help' for more information.\n";
  struct Case { const char *name; std::vector<std::string> args; std::string message; int status; };
  const Case cases[] = {
      {"no arguments", {}, "pairalign: expected 4 arguments, got 0\n" + help, 2},
      {"three arguments", {"a", "b", "c"}, "pairalign: expected 4 arguments, got 3\n" + help, 2},
      {"five arguments", {"a", "b", "c", "d", "e"}, "pairalign: expected 4 arguments, got 5\n" + help, 2},
      {"unknown option", {"--fast", "a", "b", "c", "d"}, "pairalign: unknown option --fast\n" + help, 2},
      {"unknown search", {"--search", "fast", "a", "b", "c", "d"},
       "pairalign: unknown search fast (refined or exact)\n" + help, 2},
      {"unknown engine", {"--engine=gpu", "a", "b", "c", "d"},
       "pairalign: unknown engine gpu (device or host)\n" + help, 2},
      {"option without its value", {"a", "b", "c", "d", "--overlay"},
       "pairalign: --overlay needs a value\n" + help, 2},
      {"refined search on the device", {"--engine", "device", "--search", "refined", "a", "b", "c", "d"},
       "pairalign: the refined search runs on the host; use --search exact with --engine device\n" + help, 2},
      {"name with a space", {"my image.pgm", "b", "c", "d"},
       "pairalign: a name with white space cannot be stored in a map file: \"my image.pgm\"\n", 1},
      {"empty name", {"a", "", "c", "d"}, "pairalign: an empty name cannot be stored in a map file\n", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Pairalign(dir, c.args);
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(c.message, run.err);
  }
}

TEST(Pairalign, UnusableInputsEndWithStatusOneAndAMessage) {
  TempDir dir;
  WriteInputs(dir);
  struct Case { const char *name; std::vector<std::string> args; std::string start; };
  const Case cases[] = {
      {"missing image", {"none.pgm", "reference.pgm", "cmaps/identity.map", "out.map"},
       "pairalign: cannot read image none.pgm: "},
      {"truncated reference", {"image.pgm", "broken.pgm", "cmaps/identity.map", "out.map"},
       "pairalign: cannot read image broken.pgm: "},
      {"empty image", {"empty.pgm", "reference.pgm", "cmaps/identity.map", "out.map"},
       "pairalign: cannot read image empty.pgm: empty.pgm is an empty file\n"},
      {"folder as image", {"image.pgm", "folder.pgm", "cmaps/identity.map", "out.map"},
       "pairalign: cannot read image folder.pgm: folder.pgm is a folder\n"},
      // The refined search takes any sizes; the exact one, the fixed aligner's, does not.
      {"sizes differ", {"--search", "exact", "image.pgm", "small.pgm", "cmaps/identity.map", "out.map"},
       "pairalign: the images must be square, of the same size, a power of two and at least 64 "
       "pixels wide (image 128 x 128, reference 64 x 64)\n"},
      {"not a power of two",
       {"--search", "exact", "odd.pgm", "odd.pgm", "cmaps/identity.map", "out.map"},
       "pairalign: the images must be square, of the same size, a power of two and at least 64 "
       "pixels wide (image 100 x 100, reference 100 x 100)\n"},
      {"missing map", {"image.pgm", "reference.pgm", "none.map", "out.map"},
       "pairalign: cannot read initial map none.map: "},
      {"truncated map", {"image.pgm", "reference.pgm", "broken.map", "out.map"},
       "pairalign: cannot read initial map broken.map: "},
      {"map of one node", {"image.pgm", "reference.pgm", "one-node.map", "out.map"},
       "pairalign: the initial map must have at least 2 x 2 nodes (it has 1 x 1)\n"},
      {"map of NaN nodes", {"image.pgm", "reference.pgm", "nan.map", "out.map"},
       "pairalign: the initial map has a node that is not a finite number (node 0, 0)\n"},
      {"map of nodes all at one point", {"image.pgm", "reference.pgm", "zero.map", "out.map"},
       "pairalign: the initial map is degenerate: it folds the image onto a line or a point\n"},
      {"map of far-flung nodes", {"image.pgm", "reference.pgm", "far.map", "out.map"},
       "pairalign: the initial map sends a point more than 4 image sides away (node 0, 0)\n"},
      {"map far off the image", {"image.pgm", "reference.pgm", "off.map", "out.map"},
       "pairalign: the initial map does not reach the image (level 7, offsets 2000000000, 2000000000)\n"},
      {"output in a missing folder", {"image.pgm", "reference.pgm", "cmaps/identity.map", "no/out.map"},
       "pairalign: cannot write map no/out.map: the folder no for no/out.map does not exist\n"},
      {"output below a file", {"image.pgm", "reference.pgm", "cmaps/identity.map", "image.pgm/out.map"},
       "pairalign: cannot write map image.pgm/out.map: image.pgm for image.pgm/out.map is not a folder\n"},
      {"output is a folder", {"image.pgm", "reference.pgm", "cmaps/identity.map", "cmaps"},
       "pairalign: cannot write map cmaps: cmaps is a folder, not a file\n"},
      {"picture in a missing folder",
       {"--overlay", "no/look.png", "image.pgm", "reference.pgm", "cmaps/identity.map", "out.map"},
       "pairalign: cannot write picture no/look.png: "},
      {"map onto the image", {"image.pgm", "reference.pgm", "cmaps/identity.map", "image.pgm"},
       "pairalign: cannot write map image.pgm: it is the image image.pgm\n"},
      {"map onto the image its name without extension stands for",
       {"image", "reference.pgm", "cmaps/identity.map", "image.pgm"},
       "pairalign: cannot write map image.pgm: it is the image image.pgm\n"},
      {"picture onto the map",
       {"--overlay", "./out.map", "image.pgm", "reference.pgm", "cmaps/identity.map", "out.map"},
       "pairalign: cannot write picture ./out.map: it is the map out.map\n"},
  };
  const std::set<std::string> before = Listing(dir);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Pairalign(dir, c.args);
    EXPECT_EQ(1, run.exitStatus);
    // One line and nothing else: refused before any level was registered.
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(1u, lines.size()) << run.err;
    EXPECT_EQ(0u, (lines.back() + "\n").find(c.start)) << lines.back();
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.map")));
    EXPECT_EQ(before, Listing(dir));
  }
}

// Without contrast the aligner cannot form its correlation, and its map
// means nothing.
TEST(Pairalign, FlatImagesWriteNoMap) {
  TempDir dir;
  WriteInputs(dir);
  dir.Write("flat.pgm", "P5\n128 128\n255\n" + std::string(128 * 128, '\x40'));
  const ProgramRun run = Pairalign(dir, {"flat.pgm", "flat.pgm", "cmaps/identity.map", "out.map"});
  EXPECT_EQ(1, run.exitStatus);
  ASSERT_FALSE(Lines(run.err).empty());
  EXPECT_EQ("pairalign: no usable contrast", Lines(run.err).back());
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.map")));
}

// Under a memory limit a small pair still registers (see the batch's test)
// while a 2048 x 2048 one cannot: pairalign says so instead of aborting.
TEST(Pairalign, RunningOutOfMemoryIsOneLine) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a memory limit";
#endif
  TempDir dir;
  dir.Write("image.pgm", pairreg_test::PgmBytes(2048));
  dir.Write("reference.pgm", pairreg_test::PgmBytes(2048, 3.0));
  dir.Write("identity.map", pairreg_test::IdentityMapBytes(11, 2, "image.pgm", "reference.pgm"));
  // 60000 kB runs out in the search's own buffers, 90000 in the refinement's.
  for (const char *limit : {"60000", "90000"}) {
    SCOPED_TRACE(limit);
    const ProgramRun run = RunToEnd(
        "/bin/sh",
        {"-c", std::string("ulimit -v ") + limit +
                   " && exec \"$0\" image.pgm reference.pgm identity.map out.map",
         PAIRALIGN_PROGRAM},
        dir.path().string());
    EXPECT_EQ(1, run.exitStatus) << run.err;
    ASSERT_FALSE(Lines(run.err).empty());
    EXPECT_EQ("pairalign: out of memory", Lines(run.err).back());
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.map")));
  }
}

// Under a file size limit (512 bytes) the overlay picture's write fails as
// on a full disk: one line, not the end of the program by SIGXFSZ.
TEST(Pairalign, AnOutputBeyondTheFileSizeLimitFailsInOneLine) {
  TempDir dir;
  WriteInputs(dir);
  const ProgramRun run = RunToEnd(
      "/bin/sh",
      {"-c", "ulimit -f 1 && exec \"$0\" --overlay look.png image.pgm reference.pgm "
             "cmaps/identity.map out.map",
       PAIRALIGN_PROGRAM},
      dir.path().string());
  EXPECT_EQ(0, run.signal);
  EXPECT_EQ(1, run.exitStatus) << run.err;
  ASSERT_FALSE(Lines(run.err).empty());
  EXPECT_NE(std::string::npos, Lines(run.err).back().find(std::strerror(EFBIG))) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("look.png")));
}

TEST(Pairalign, ExactSearchWritesTheMapOfTheFixedSearch) {
  TempDir dir;
  WriteInputs(dir);
  const ProgramRun run =
      Pairalign(dir, {"--search", "exact", "image.pgm", "reference.pgm", "cmaps/identity.map", "out.map"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  EXPECT_EQ("", run.out);

  // One line per level, 7 then 6, then the closing line.
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(3u, lines.size()) << run.err;
  const std::regex level7(R"(pairalign: level 7, mesh 2 x 2 nodes, 512 sweeps, correlation -?\d\.\d{4}, \d+\.\d\d s)");
  const std::regex level6(R"(pairalign: level 6, mesh 3 x 3 nodes, 256 sweeps, correlation -?\d\.\d{4}, \d+\.\d\d s)");
  EXPECT_TRUE(std::regex_match(lines[0], level7)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], level6)) << lines[1];
  EXPECT_EQ(0u, lines[2].find("pairalign: wrote out.map (level 6, 3 x 3 nodes)")) << lines[2];
  // The map went through a temporary file that is gone now.
  for (const std::string &name : Listing(dir)) EXPECT_EQ(std::string::npos, name.find(".tmp-")) << name;

  // At level 6 the aligner works on the full-resolution images, so the
  // correlation pairalign measures through the final map is the aligner's
  // own, up to the texture unit's 8-bit interpolation weights.
  std::smatch measured, reported;
  ASSERT_TRUE(std::regex_search(lines[1], measured, std::regex(R"(correlation (-?\d\.\d+))")));
  ASSERT_TRUE(std::regex_search(lines[2], reported, std::regex(R"(aligner correlation (-?\d\.\d+))")));
  EXPECT_NEAR(std::stod(reported[1]), std::stod(measured[1]), 0.01);
  EXPECT_GT(std::stod(measured[1]), 0.5);

  MapElement *map = nullptr;
  int level, width, height, offsetX, offsetY;
  char img[4096], ref[4096], error[4096];
  ASSERT_EQ(1, ReadMap(dir.File("out.map").c_str(), &map, &level, &width, &height, &offsetX,
                       &offsetY, img, ref, error)) << error;
  EXPECT_EQ(6, level);
  EXPECT_EQ(3, width);
  EXPECT_EQ(3, height);
  EXPECT_EQ(0, offsetX);
  EXPECT_EQ(0, offsetY);
  EXPECT_STREQ("image.pgm", img);
  EXPECT_STREQ("reference.pgm", ref);
  for (int i = 0; i < width * height; ++i) EXPECT_EQ(1.0f, map[i].c);
  std::free(map);
}

// A one-cell pair whose refinement matched too little to be trusted: the
// search's map is written, and the refined levels say so.
TEST(Pairalign, SaysWhenTheRefinedSearchKeepsTheSearchsMap) {
  TempDir dir;
  DemoPair pair;
  char error[4096];
  ASSERT_EQ(1, MakeDemoPair(64, 11, DEMO_PAIR_MAX_DISPLACEMENT, &pair, error)) << error;
  ASSERT_EQ(1, WriteDemoPair(&pair, dir.path().c_str(), error)) << error;
  FreeDemoPair(&pair);
  const ProgramRun run =
      Pairalign(dir, {"image.pgm", "reference.pgm", "cmaps/identity.map", "out.map"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(3u, lines.size()) << run.err;
  const std::regex level5(R"(pairalign: level 5, mesh 3 x 3 nodes, refined, the search's map kept, correlation -?\d\.\d{4}, \d+\.\d\d s)");
  EXPECT_TRUE(std::regex_match(lines[1], level5)) << lines[1];
}

// The default search: the fixed search down to level 7, then the refined
// map as level 6 and level 5, which is written; and the overlay picture.
TEST(Pairalign, RefinedSearchIsTheDefaultAndWritesLevelFiveAndAPicture) {
  TempDir dir;
  WriteInputs(dir);
  const ProgramRun run = Pairalign(
      dir, {"image.pgm", "reference.pgm", "cmaps/identity.map", "out.map", "--overlay=look.png"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(5u, lines.size()) << run.err;
  const std::regex level7(R"(pairalign: level 7, mesh 2 x 2 nodes, 512 sweeps, correlation -?\d\.\d{4}, \d+\.\d\d s)");
  const std::regex level6(R"(pairalign: level 6, mesh 3 x 3 nodes, refined, correlation -?\d\.\d{4}, \d+\.\d\d s)");
  const std::regex level5(R"(pairalign: level 5, mesh 5 x 5 nodes, refined, correlation -?\d\.\d{4}, \d+\.\d\d s)");
  EXPECT_TRUE(std::regex_match(lines[0], level7)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], level6)) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], level5)) << lines[2];
  EXPECT_EQ(0u, lines[3].find("pairalign: wrote out.map (level 5, 5 x 5 nodes)")) << lines[3];
  EXPECT_EQ("pairalign: wrote look.png", lines[4]);

  // The aligner measures through its spline, pairalign bilinearly between
  // the level-5 nodes: nearly the same.
  std::smatch measured, reported;
  ASSERT_TRUE(std::regex_search(lines[2], measured, std::regex(R"(correlation (-?\d\.\d+))")));
  ASSERT_TRUE(std::regex_search(lines[3], reported, std::regex(R"(aligner correlation (-?\d\.\d+))")));
  EXPECT_NEAR(std::stod(reported[1]), std::stod(measured[1]), 0.01);

  MapElement *map = nullptr;
  int level, width, height, offsetX, offsetY;
  char error[4096];
  ASSERT_EQ(1, ReadMap(dir.File("out.map").c_str(), &map, &level, &width, &height, &offsetX,
                       &offsetY, nullptr, nullptr, error)) << error;
  EXPECT_EQ(5, level);
  EXPECT_EQ(5, width);
  std::free(map);
  // A PNG of both panels side by side: 2 x 128 by 128 pixels.
  const std::string png = dir.Read("look.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
  auto bigEndian = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(256u, static_cast<unsigned>(bigEndian(16)));
  EXPECT_EQ(128u, static_cast<unsigned>(bigEndian(20)));
}

// The search is seeded from the pair's names, without their folders, so the
// map depends neither on the threads nor on where pairalign runs from.
// A killed run leaves its hidden temporary; the next run for the same output
// clears it, and leaves other outputs' alone.
TEST(Pairalign, NamesWithoutExtensionAreFoundAsPairregHostFindsThem) {
  TempDir dir;
  WriteInputs(dir);
  const ProgramRun run = Pairalign(dir, {"image", "reference", "cmaps/identity.map", "out.map"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  MapElement *map = nullptr;
  int level, width, height, offsetX, offsetY;
  char error[4096], imageName[4096], referenceName[4096];
  ASSERT_EQ(1, ReadMap(dir.File("out.map").c_str(), &map, &level, &width, &height, &offsetX,
                       &offsetY, imageName, referenceName, error)) << error;
  std::free(map);
  // The header keeps the names as given, as pairreg_host's maps do.
  EXPECT_STREQ("image", imageName);
  EXPECT_STREQ("reference", referenceName);
}

TEST(Pairalign, ARunRemovesWhatAKilledRunForItsOutputLeft) {
  TempDir dir;
  WriteInputs(dir);
  const std::string gone = ".pairreg-999999999-Ab12Cd.";  // no process has that number
  dir.Write(gone + "out.map", "M1\n");
  dir.Write(gone + "other.map", "M1\n");
  const ProgramRun run = Pairalign(dir, {"image.pgm", "reference.pgm", "cmaps/identity.map", "out.map"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File(gone + "out.map")));
  EXPECT_TRUE(std::filesystem::exists(dir.File(gone + "other.map")));
}

TEST(Pairalign, SameMapWhateverTheThreadsAndTheFolder) {
  TempDir dir;
  WriteInputs(dir);
  std::filesystem::create_directories(dir.path() / "sub");
  const ProgramRun one = Pairalign(
      dir, {"--threads", "1", "image.pgm", "reference.pgm", "cmaps/identity.map", "one.map"});
  ASSERT_EQ(0, one.exitStatus) << one.err;
  const ProgramRun two = RunToEnd(
      PAIRALIGN_PROGRAM,
      {"--threads=2", "../image.pgm", "../reference.pgm", "../cmaps/identity.map", "two.map"},
      (dir.path() / "sub").string());
  ASSERT_EQ(0, two.exitStatus) << two.err;
  auto nodes = [](const std::string &path) {
    MapElement *map = nullptr;
    int level, width, height, offsetX, offsetY;
    char error[4096];
    EXPECT_EQ(1, ReadMap(path.c_str(), &map, &level, &width, &height, &offsetX, &offsetY,
                         nullptr, nullptr, error)) << error;
    std::vector<float> values;
    for (int i = 0; map != nullptr && i < width * height; ++i) {
      values.push_back(map[i].x);
      values.push_back(map[i].y);
    }
    std::free(map);
    return values;
  };
  const std::vector<float> a = nodes(dir.File("one.map")), b = nodes(dir.File("sub/two.map"));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

}  // namespace
