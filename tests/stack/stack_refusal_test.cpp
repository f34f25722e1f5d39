// stack_refusal_test.cpp -- pairreg_stack on input it cannot use: one line, status 1, nothing written; a voxel size it cannot use: a usage error.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <pairreg/picfile.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "folder_listing.h"
#include "stack_fixture.h"

namespace pairreg_test {
namespace {

// Runs pairreg_stack as a separate program on input or options it has to refuse, and checks exit
// status, error text and folder contents. Input refusals go through a table of cases: a fresh
// temporary folder is filled with shared inputs, the case's list is written, the contents are
// noted, and the program runs. It must then exit with 1, print one line and leave the folder as
// noted. Usage errors take a shorter path through a folder left empty and must exit with 2, with
// the error text matched in full.
struct Case {
  const char *name;
  const char *list;     // sections.lst's text
  // Relative to the temporary folder, where the program is started; it may name an existing file,
  // as "b.pgm" does, or the folder itself, as "." does.
  const char *outdir;
  std::vector<std::string> options;
  const char *message;  // part of the one line
};

// A 3 x 3 map of level 5 over a 64-pixel section, node (i, j) at `place`.
void WriteInitialMap(const TempDir &dir, const std::string &name,
                     const std::function<MapElement(int, int)> &place) {
  // Nodes are stored row by row, with i running fastest.
  std::vector<MapElement> nodes;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) nodes.push_back(place(i, j));
  // The name carries its folder, so cutting at the last slash leaves what has to exist before the
  // map is written: "earlier/pairs/a--b.map" needs both levels made.
  std::filesystem::create_directories(dir.File(name).substr(0, dir.File(name).rfind('/')));
  char error[4096];
  // A failed ASSERT returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  ASSERT_EQ(WriteMap(dir.File(name).c_str(), nodes.data(), 5, 3, 3, 0, 0, "a.pgm", "b.pgm", 0,
                     error),
            1)
      << error;
}

// The sections and masks the cases name, and the initial maps they point to.
void WriteInputs(const TempDir &dir) {
  std::filesystem::create_directories(dir.path() / "other");
  std::filesystem::create_directories(dir.path() / "masks");
  // Has to precede the copies below, which read a.pgm and b.pgm and throw if either is absent.
  ASSERT_NO_FATAL_FAILURE(WriteTwoSections(dir));
  // Same file name in another folder: both sections would claim maps/a.map.
  std::filesystem::copy_file(dir.File("a.pgm"), dir.File("other/a.pgm"));
  // Formats are told by their first bytes, so these read as the sections.
  std::filesystem::copy_file(dir.File("a.pgm"), dir.File("a.tif"));
  std::filesystem::copy_file(dir.File("b.pgm"), dir.File("b.tif"));
  // A mask bearing the name that section a's render gets, so rendering into masks/ would land on
  // it.
  std::filesystem::copy_file(dir.File("a.pgm"), dir.File("masks/a.tif"));
  std::filesystem::copy_file(dir.File("b.pgm"), dir.File("stack_reslice.png"));
  // The header starts as a PGM's does, but its height is "x", so the file opens and then fails to
  // parse.
  dir.Write("not-an-image.pgm", "P5\n12 x\n");
  const auto same = [](int i, int j) { return MapElement{float(i), float(j), 1}; };
  // One NaN among nine nodes, in the middle of the last row, so a look at the corners would miss
  // it.
  ASSERT_NO_FATAL_FAILURE(WriteInitialMap(dir, "nan/a--b.map", [&](int i, int j) {
    return i == 1 && j == 2 ? MapElement{NAN, float(j), 1} : same(i, j);
  }));
  // Every node lands on one point, leaving the mesh no area.
  ASSERT_NO_FATAL_FAILURE(
      WriteInitialMap(dir, "zero/a--b.map", [](int, int) { return MapElement{0, 0, 0}; }));
  // Columns 0, 1, 2 go to 2, 1, 0: the nodes are finite and keep their spacing, but the mesh is
  // turned over.
  ASSERT_NO_FATAL_FAILURE(WriteInitialMap(dir, "mirror/a--b.map", [&](int i, int j) {
    return same(2 - i, j);
  }));
  // Both maps are sound identities, so the cases using them can be refused for where the maps lie,
  // not for what they hold.
  ASSERT_NO_FATAL_FAILURE(WriteInitialMap(dir, "earlier/pairs/a--b.map", same));
  ASSERT_NO_FATAL_FAILURE(WriteInitialMap(dir, "earlier/initial/a--b.map", same));
}

TEST(StackRefusal, BadInputGivesOneLineStatusOneAndWritesNothing) {
  // In the volume-over-render case neither path exists yet, so the clash between
  // "new//renders/./b.tif" and "new/renders/b.tif" can't be found by looking up files on disk. In
  // the scale case, the 64-pixel side halves to 32, below the least allowed.
  const Case cases[] = {
      {"an empty list", "# nothing\n\n", "out", {}, "names no section"},
      {"one section", "a.pgm\n", "out", {}, "needs two"},
      {"an unreadable section", "a.pgm\nnot-an-image.pgm\n", "out", {}, "not-an-image.pgm"},
      {"a section that is not there", "a.pgm\nabsent.pgm\n", "out", {}, "absent.pgm"},
      {"two sections of one name", "a.pgm\nother/a.pgm\n", "out", {}, "both write maps/a.map"},
      {"a mask that is not there", "a.pgm\nb.pgm absent.pbm\n", "out", {},
       "line 2: absent.pbm: cannot open"},
      {"a name with a space", "a.pgm\nmy b.pgm\n", "out", {},
       "line 2: my: cannot open: No such file or directory, nor with an image extension (.tif, "
       ".tiff, .pgm, .jpg, .jpeg, .png, in either case) (first column (image): my; "
       "second column (mask): b.pgm; names are split at spaces)"},
      {"an output folder that cannot be made", "a.pgm\nb.pgm\n", "no/such/folder", {}, "no/such"},
      {"an output folder that is a file", "a.pgm\nb.pgm\n", "b.pgm", {}, "b.pgm"},
      {"renders over the sections", "a.tif\nb.tif\n", "out", {"--render", "."},
       "the render ./a.tif would overwrite the input a.tif"},
      {"a volume over a section", "a.pgm\nb.tif\n", "out", {"--volume", "b.tif"},
       "the volume b.tif would overwrite the input b.tif"},
      {"renders over a mask", "a.pgm masks/a.tif\nb.pgm\n", "out", {"--render", "masks"},
       "the render masks/a.tif would overwrite the input masks/a.tif"},
      {"a section where the reslice goes", "a.pgm\nstack_reslice.png\n", ".", {},
       "the reslice ./stack_reslice.png would overwrite the input stack_reslice.png"},
      {"a volume over a render not there yet", "a.pgm\nb.pgm\n", "out",
       {"--render", "new/renders", "--volume", "new//renders/./b.tif"},
       "the volume new//renders/./b.tif would overwrite the render new/renders/b.tif"},
      {"initial maps from the folder of the pairs' own maps", "a.pgm\nb.pgm\n", "earlier",
       {"--initial", "earlier/pairs"},
       "the pair map earlier/pairs/a--b.map would overwrite the input earlier/pairs/a--b.map"},
      {"initial maps from the folder of the run's own", "a.pgm\nb.pgm\n", "earlier",
       {"--initial", "./earlier/initial"},
       "--initial ./earlier/initial is earlier/initial, where the run writes"},
      {"a scale that leaves a section too small", "a.pgm\nb.pgm\n", "out", {"--scale", "1"},
       "a.pgm at --scale 1 is 32 x 32 pixels; each side must be at least 64"},
      {"initial maps from a folder that is not there", "a.pgm\nb.pgm\n", "out",
       {"--initial", "absent"}, "cannot read initial maps from absent"},
      {"an initial map with a node that is no number", "a.pgm\nb.pgm\n", "out",
       {"--initial", "nan"},
       "nan/a--b.map: the initial map has a node that is not a finite number"},
      {"an initial map that collapses its section", "a.pgm\nb.pgm\n", "out", {"--initial", "zero"},
       "zero/a--b.map: the initial map is degenerate"},
      {"an initial map that mirrors its section", "a.pgm\nb.pgm\n", "out",
       {"--initial", "mirror"}, "mirror/a--b.map: the initial map is degenerate"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // Made anew for each case, so nothing one run leaves behind can affect the next.
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteInputs(dir));
    dir.Write("sections.lst", k.list);
    // Taken after the list is written and before the run; otherwise sections.lst itself would
    // count as a change.
    const auto before = Listing(dir);
    // The cases "--render ." and "--volume b.tif" both aim at this file, so its bytes are compared
    // too.
    const std::string section = dir.Read(dir.File("b.tif"));
    std::vector<std::string> args = {"sections.lst", k.outdir};
    args.insert(args.end(), k.options.begin(), k.options.end());
    const ProgramRun run = RunToEnd(kStack, args, dir.path().string());
    EXPECT_EQ(run.exitStatus, 1);
    // Fatal, so a wrong line count also skips the remaining cases; the EXPECT checks let the loop
    // go on.
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(k.message), std::string::npos) << run.err;
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(dir.Read(dir.File("b.tif")), section);
  }
}

using UsageCase = std::pair<std::vector<std::string>, std::string>;

// Each case's options refused as a usage error, before anything is read.
template <std::size_t N>
void ExpectUsageErrors(const UsageCase (&cases)[N]) {
  for (const auto &[options, what] : cases) {
    SCOPED_TRACE(what);
    // Left without a sections.lst: a program that read the list before checking its options would
    // report the missing file instead.
    TempDir dir;
    std::vector<std::string> args = {"sections.lst", "out"};
    // Options go last, so one short of its values meets the end of the command line, as {"--unit"}
    // does.
    args.insert(args.end(), options.begin(), options.end());
    const ProgramRun run = RunToEnd(kStack, args, dir.path().string());
    EXPECT_EQ(run.exitStatus, 2);
    // Compared whole, unlike the input refusals, so extra output or a changed hint fails here.
    EXPECT_EQ(run.err,
              "pairreg_stack: " + what + "\nTry 'pairreg_stack --help' for more information.\n");
    EXPECT_TRUE(Listing(dir).empty());
  }
}

// Checked with the rest of the command line, before anything is read.
TEST(StackRefusal, AVoxelSizeThatIsNoneIsAUsageError) {
  // The value at fault is appended to this: for "1", "-1", "1" the message must quote -1, and "1x"
  // must be refused rather than read as 1.
  const std::string notPositive = "--voxel-size takes three positive numbers Z Y X, not ";
  const UsageCase cases[] = {
      {{"--voxel-size", "0", "1", "1"}, notPositive + "0"},
      {{"--voxel-size", "1", "-1", "1"}, notPositive + "-1"},
      {{"--voxel-size", "1", "1", "inf"}, notPositive + "inf"},
      {{"--voxel-size", "1", "1x", "1"}, notPositive + "1x"},
      {{"--voxel-size", "1", "1"}, "--voxel-size needs three values, Z Y X"},
      {{"--unit"}, "--unit needs a value"},
      {{"--unit", "nm"}, "--unit names the unit of --voxel-size: give the voxel size too"},
      {{"--voxel-size", "1", "1", "1", "--unit", "furlong"},
       "--unit takes a length unit (picometer, angstrom, nanometer, micrometer, millimeter, "
       "centimeter, meter, or nm, um, mm, ...), not furlong"},
  };
  ExpectUsageErrors(cases);
}

TEST(StackRefusal, ADepthOrNormalisationItDoesNotKnowIsAUsageError) {
  // 12 is a well-formed number outside the two accepted, which must read differently from a value
  // left out.
  const UsageCase cases[] = {
      {{"--depth", "12"}, "--depth takes 8 or 16, not 12"},
      {{"--depth"}, "--depth needs a value"},
      {{"--normalise", "image"}, "--normalise takes stack or section, not image"},
  };
  ExpectUsageErrors(cases);
}

}  // namespace
}  // namespace pairreg_test
