// stack_program_test.cpp -- pairreg_stack on small demo stacks: aligned within its goals, the noise section reported and suspected, the solve raising the NCC, renders, and a killed run resumed to the same maps.
#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "stack_fixture.h"

namespace pairreg_test {
namespace {

// Columns of stack.tsv.
enum Column {
  kZ, kSection, kStatus, kNeighbours, kRms,
  // Columns 5 to 7 are not used here, hence the jump to 8. kColumns follows the last one and so
  // comes to 13, the number of fields a row must have.
  kReason = 8, kNccBefore, kNccAfter, kPairRms, kSuspect, kColumns
};

class SmallStack : public ::testing::Test {
 protected:
  // Runs before each test, so every SmallStack test has its own folder with a finished run in
  // "whole" to compare with or build on.
  void SetUp() override {
    WriteSmallStack(dir_);
    const ProgramRun run = RunToEnd(kStack, {"sections.lst", "whole"}, dir_.path().string());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  }
  TempDir dir_;
};

// The added commas make whole numbers match: in "10,11" a search for ",1," finds nothing, while
// the first and last entries are still found.
bool Lists(const std::string &neighbours, int z) {
  return ("," + neighbours + ",").find("," + std::to_string(z) + ",") != std::string::npos;
}

TEST_F(SmallStack, AlignsEverySectionWithinItsGoalsAndReportsTheNoiseOne) {
  StackError error;
  char message[4096];
  ASSERT_EQ(MeasureStackError(dir_.path().c_str(), dir_.File("whole").c_str(), &error, message), 1)
      << message;
  // The goals of a 1024-pixel stack (0.3 px per section, 1 px of drift)
  // scaled to 256 pixels, where a pair registers about twice as coarsely.
  for (int z = 0; z < error.sectionCount; ++z)
    if (error.sections[z].status == STACK_SECTION_MEASURED) {
      EXPECT_LT(error.sections[z].error.rms, 2.4) << z;
    }
  // The lost and the noise section have no measured error, which leaves 10 of the 12.
  EXPECT_EQ(error.measured, kSections - 2);
  EXPECT_LT(error.driftLargest, 4.0);
  // Comes after the last use of error, whose sections it releases.
  FreeStackError(&error);

  const StackReport report = ReadReport(dir_, "whole");
  ASSERT_EQ(report.rows.size(), static_cast<std::size_t>(kSections));
  EXPECT_GT(report.width, kSide);
  EXPECT_EQ(report.rows[kLost][kStatus], "missing");
  EXPECT_EQ(report.rows[kNoise][kStatus], "unmatched");
  EXPECT_NE(report.rows[kNoise][kReason].find("placed by its pre-alignment"), std::string::npos);
  EXPECT_NE(report.rows[kNoise][kReason].find("correlation"), std::string::npos);
  // Its neighbours matched each other across it, and agree.
  EXPECT_TRUE(Lists(report.rows[kNoise - 1][kNeighbours], kNoise + 1));
  // A pair is listed by both its sections, so z 7 names z 9 and z 9 names z 7.
  EXPECT_TRUE(Lists(report.rows[kNoise + 1][kNeighbours], kNoise - 1));
  for (int z : {kNoise - 1, kNoise + 1}) EXPECT_LT(std::stod(report.rows[z][kRms]), 1.5) << z;
}

// Takes a copy, so the caller's order is kept. The list must not be empty; with an even count the
// upper of the two middle values is returned.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

TEST_F(SmallStack, ReportsEachSectionsNccAndSuspectsOnlyTheNoiseSection) {
  const std::vector<std::string> header =
      TabFields(Lines(dir_.Read(dir_.File("whole/stack.tsv")))[2]);
  ASSERT_EQ(header.size(), static_cast<std::size_t>(kColumns));
  EXPECT_EQ(header[kNccBefore], "ncc_before");
  EXPECT_EQ(header[kSuspect], "suspect");
  const StackReport report = ReadReport(dir_, "whole");
  std::vector<double> after;
  for (int z = 0; z < kSections; ++z) {
    const std::vector<std::string> &row = report.rows[z];
    ASSERT_EQ(row.size(), static_cast<std::size_t>(kColumns)) << z;
    // Its neighbours, bad only with it, are not to blame.
    EXPECT_EQ(row[kSuspect].rfind("suspect", 0) == 0, z == kNoise) << z << ": " << row[kSuspect];
    EXPECT_EQ(row[kSuspect] == "-", z != kNoise) << z << ": " << row[kSuspect];
    // Each link's NCC, but for the first section's and the lost one's.
    EXPECT_EQ(row[kNccAfter] == "-", z == 0 || z == kLost) << z;
    if (z != 0 && z != kLost && z != kNoise && z != kNoise + 1)
      after.push_back(std::stod(row[kNccAfter]));
  }
  EXPECT_LT(std::stod(report.rows[kNoise][kNccAfter]), 0.5 * Median(after));
}

// Deformations far beyond what a rigid pre-alignment takes out.
TEST(RoughStack, TheSolveRaisesEveryLinksNcc) {
  TempDir dir;
  DemoStackOptions options;
  DemoStackDefaults(5, kSide, 11, &options);
  // Nearly five times the 2.5 px of the small stack.
  options.maxDisplacement = 12;
  char error[4096];
  ASSERT_EQ(WriteDemoStack(&options, dir.path().c_str(), error), 1) << error;
  const ProgramRun run = RunToEnd(kStack, {"sections.lst", "out"}, dir.path().string());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const StackReport report = ReadReport(dir, "out");
  ASSERT_EQ(report.rows.size(), 5u);
  // Starts at 1 because the first section has no predecessor and so no NCC to convert to a number.
  for (int z = 1; z < 5; ++z) {
    const std::vector<std::string> &row = report.rows[z];
    ASSERT_EQ(row.size(), static_cast<std::size_t>(kColumns)) << z;
    // The gain must exceed 0.1: a link at 0.30 before has to end above 0.40.
    EXPECT_LT(std::stod(row[kNccBefore]) + 0.1, std::stod(row[kNccAfter])) << z;
    EXPECT_EQ(row[kSuspect], "-") << z;
  }
}

TEST_F(SmallStack, AKilledRunResumesToTheSameMaps) {
  const ProgramRun killed = RunUntilProgress(kStack, {"sections.lst", "killed"},
                                             dir_.path().string(), [](const std::string &err) {
                                               return CountLines(err, " registered (") >= 10;
                                             });
  ASSERT_TRUE(killed.stopped) << "the stack ended before it could be killed";
  const ProgramRun resumed = RunToEnd(kStack, {"sections.lst", "killed"}, dir_.path().string());
  ASSERT_EQ(resumed.exitStatus, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.err.find("pre-alignment kept"), std::string::npos) << resumed.err;
  EXPECT_EQ(MapsIn(dir_, "killed"), MapsIn(dir_, "whole"));
  EXPECT_EQ(dir_.Read(dir_.File("killed/stack.tsv")), dir_.Read(dir_.File("whole/stack.tsv")));
  // Killed before it, the resumed run draws it as the whole run did.
  EXPECT_EQ(dir_.Read(dir_.File("killed/stack_reslice.png")),
            dir_.Read(dir_.File("whole/stack_reslice.png")));
}

// Gives 0 for a file that cannot be opened and leaves the sizes alone; otherwise they are those of
// the last page.
int PagesOf(const std::string &path, int *width, int *height) {
  TIFF *tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return 0;
  int pages = 0;
  // TIFFOpen has already read the first directory, so the body runs once before TIFFReadDirectory
  // moves on.
  do {
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    ++pages;
  } while (TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return pages;
}

// The first page's ImageJ description and its x and y resolution.
struct TiffScale {
  std::string description;
  float x = 0, y = 0;
};

TiffScale ScaleOf(const std::string &path) {
  TiffScale scale;
  TIFF *tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return scale;
  char *description = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description)) scale.description = description;
  TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &scale.x);
  TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &scale.y);
  TIFFClose(tiff);
  return scale;
}

TEST_F(SmallStack, RendersEachSectionAndTheVolumeAtTheScaleAsked) {
  const auto maps = MapsIn(dir_, "whole");
  const ProgramRun run = RunToEnd(
      kStack, {"sections.lst", "whole", "--render", "render", "--volume", "volume.tif",
               "--render-scale", "1", "--unit", "nm", "--voxel-size", "45", "4", "5"},
      dir_.path().string());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(MapsIn(dir_, "whole"), maps);
  const StackReport report = ReadReport(dir_, "whole");
  int width = 0, height = 0;
  EXPECT_EQ(PagesOf(dir_.File("volume.tif"), &width, &height), kSections);
  EXPECT_EQ(width, (report.width + 1) / 2);
  EXPECT_EQ(height, (report.height + 1) / 2);
  for (int z = 0; z < kSections; ++z) {
    char name[64];
    std::snprintf(name, sizeof name, "render/section-%04d.tif", z);
    EXPECT_EQ(std::filesystem::exists(dir_.File(name)), z != kLost) << name;
  }
  // Pixels of half the resolution are twice as high and wide, as thick.
  for (const char *name : {"volume.tif", "render/section-0000.tif"}) {
    SCOPED_TRACE(name);
    const TiffScale scale = ScaleOf(dir_.File(name));
    EXPECT_NE(scale.description.find("\nunit=nm\nspacing=45\n"), std::string::npos)
        << scale.description;
    EXPECT_FLOAT_EQ(scale.y, 1.0f / 8);
    EXPECT_FLOAT_EQ(scale.x, 1.0f / 10);
  }
}

// A blank section, or one whose mask keeps none of it, matches nothing: it
// is left unmatched, named in its reason, and the rest of the stack solved.
TEST(FlatSection, IsLeftUnmatchedByNameAndTheRestSolved) {
  const std::string blank = "P5\n256 256\n255\n" + std::string(256 * 256, '\x80');
  const std::string zero = "P5\n256 256\n255\n" + std::string(256 * 256, '\0');
  struct Case {
    const char *name;
    const char *list;
    const char *reason;  // the start of section 1's reason
  };
  const Case cases[] = {
      {"a blank section", "section-0000.pgm\nblank.pgm\nsection-0002.pgm\nsection-0003.pgm\n",
       "blank.pgm has no usable contrast; no usable match"},
      {"a mask that keeps nothing",
       "section-0000.pgm\nsection-0001.pgm zero.pgm\nsection-0002.pgm\nsection-0003.pgm\n",
       "section-0001.pgm: its mask zero.pgm leaves no pixel to match; no usable match"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    DemoStackOptions options;
    DemoStackDefaults(4, kSide, 5, &options);
    char error[4096];
    ASSERT_EQ(WriteDemoStack(&options, dir.path().c_str(), error), 1) << error;
    dir.Write("blank.pgm", blank);
    dir.Write("zero.pgm", zero);
    dir.Write("sections.lst", k.list);
    const ProgramRun run = RunToEnd(kStack, {"sections.lst", "out"}, dir.path().string());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const StackReport report = ReadReport(dir, "out");
    ASSERT_EQ(report.rows.size(), 4u);
    for (int z = 0; z < 4; ++z) EXPECT_EQ(report.rows[z][kStatus], z == 1 ? "unmatched" : "solved");
    EXPECT_EQ(report.rows[1][kReason].rfind(k.reason, 0), 0u) << report.rows[1][kReason];
  }
}

// Under a file size limit the volume's write fails as on a full disk: the
// one line that says why, not the end of the program by SIGXFSZ.
TEST_F(SmallStack, AVolumeBeyondTheFileSizeLimitFailsInOneLine) {
  const ProgramRun run = RunToEnd(
      "/bin/sh", {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", kStack, "sections.lst", "whole",
                  "--volume", "volume.tif"},
      dir_.path().string());
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  // The last line says why; the pairs' summary line may come before it.
  ASSERT_FALSE(run.err.empty());
  const std::string line = Lines(run.err).back();
  EXPECT_EQ(line.rfind("pairreg_stack: volume.tif: ", 0), 0u) << run.err;
  EXPECT_NE(line.find(std::strerror(EFBIG)), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("volume.tif")));
}

}  // namespace
}  // namespace pairreg_test
