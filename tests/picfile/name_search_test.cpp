// name_search_test.cpp -- the basename search: probe order from the remembered index, what counts as existing, and names too long.
#include <gtest/gtest.h>

#include <pairreg/picfile.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "image_fixtures.h"
#include "name_search.h"
#include "temp_dir.h"

namespace {

using picfile_test::MakeJpeg;
using picfile_test::MakeTiff;
using picfile_test::PatternImage;
using picfile_test::PgmBytes;
using picfile_test::ReadWhole;
using picfile_test::SizeWith;
using picfile_test::TiffSpec;

// Exercises the search that completes a basename with an extension, first through FindCandidate
// with small tables, then through the public readers with real image files. The reader tests share
// the variable `extension`, the index at which a search starts and which a successful search
// moves, so each of them sets it before its first read. MakeCandidate gives every index its own
// image width, which lets a test tell from the size alone which file was chosen. The positions in
// this table are the index values that the tests expect.
const char *const kImageExtensions[] = {".tif", ".tiff", ".TIF", ".TIFF", ".pgm",
                                        ".PGM", ".jpg",  ".jpeg", ".JPG", ".JPEG"};

TEST(FindCandidate, StartsAtTheRememberedIndexAndWraps) {
  pairreg_test::TempDir dir;
  const char *const extensions[] = {".a", ".bb", ".c"};
  const picfile::ExtensionTable table = {extensions, 3};
  const std::string base = dir.File("x");
  dir.Write("x.a", "");
  dir.Write("x.c", "");
  // Only .a (index 0) and .c (index 2) exist. Start 1 misses .bb and goes on to 2, start 3 wraps
  // to 0, and start 7 is expected to act like 1 and so also ends at 2.
  struct Case { int start; int found; };
  // Out-of-range starts are brought into the table rather than indexing past it.
  const Case cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 0}, {-1, 2}, {-3, 0}, {7, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start));
    picfile::CandidatePath candidate;
    char error[4096] = "";
    EXPECT_EQ(c.found, picfile::FindCandidate(base.c_str(), table, c.start,
                                              "none for %s\n", candidate, error));
    EXPECT_EQ(base + extensions[c.found], candidate.text);
    // Skipping a missing candidate, such as .bb from start 1, must not leave a message behind when
    // a later one is found.
    EXPECT_STREQ("", error);
  }
}

TEST(FindCandidate, NothingFoundUsesTheCallersMessage) {
  pairreg_test::TempDir dir;
  const char *const extensions[] = {".pbm", ".pbm.gz"};
  const picfile::ExtensionTable table = {extensions, 2};
  const std::string base = dir.File("mask");
  picfile::CandidatePath candidate;
  char error[4096] = "";
  EXPECT_EQ(-1, picfile::FindCandidate(base.c_str(), table, 0,
                                       "Cannot find bitmap file with basename %s\n",
                                       candidate, error));
  // The message quotes the basename as the caller gave it, not the last path that was probed.
  EXPECT_EQ("Cannot find bitmap file with basename " + base + "\n", error);
}

TEST(FindCandidate, NamesThatCannotTakeTheLongestExtensionAreRefused) {
  const char *const extensions[] = {".pbm", ".pbm.gz"};
  const picfile::ExtensionTable table = {extensions, 2};
  struct Case { std::size_t length; bool refused; };
  // 4088 + 7 = 4095 characters still fit with the terminator.
  const Case cases[] = {{4088, false}, {4089, true}, {20000, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    // The folder prefix is 13 characters long, so the whole name has exactly c.length characters.
    const std::string name = "/nonexistent/" + std::string(c.length - 13, 'n');
    // The 64 extra characters are a guard band: they must still be there after the call, whatever
    // the length of the name.
    std::string buffer(4096 + 64, '#');
    picfile::CandidatePath candidate;
    EXPECT_EQ(-1, picfile::FindCandidate(name.c_str(), table, 0, "missing %s\n",
                                         candidate, buffer.data()));
    const std::string line(buffer.c_str());
    EXPECT_LT(line.size(), 4096u);
    EXPECT_EQ(std::string(64, '#'), buffer.substr(4096));
    // A refused name puts the text at position 0, and any other failure must not contain it. With
    // 4088 characters the caller's own message would take 4097 characters, so that line has to be
    // shortened as well and still end in a line feed.
    EXPECT_EQ(c.refused ? 0u : std::string::npos,
              line.find("File name too long to complete with an extension: "));
    EXPECT_EQ('\n', line.back());
  }
}

// One valid file per extension index k, each of width 10 + k, so that the
// size read tells which candidate the search chose.
void MakeCandidate(const pairreg_test::TempDir &dir, const std::string &base, int k) {
  const std::string path = dir.File(base + kImageExtensions[k]);
  const int width = 10 + k, height = 3;
  // The ranges follow the table above: indices 0 to 3 are TIFF names, 4 and 5 PGM, and 6 to 9
  // JPEG. Changing the order of the table means changing these limits too.
  if (k <= 3) {
    TiffSpec spec;
    spec.width = width;
    spec.height = height;
    ASSERT_TRUE(MakeTiff(path, spec, PatternImage(width, height)));
  } else if (k <= 5) {
    dir.Write(base + kImageExtensions[k], PgmBytes(width, height, PatternImage(width, height)));
  } else {
    ASSERT_TRUE(MakeJpeg(path, width, height, 1, PatternImage(width, height)));
  }
}

TEST(BasenameSearch, ProbesInOrderFromExtensionSeven) {
  pairreg_test::TempDir dir;
  // Starting at 7, the search runs to the end of the ten entries and wraps to 0, which leaves 6 as
  // the last one probed.
  const int order[] = {7, 8, 9, 0, 1, 2, 3, 4, 5, 6};
  for (int k = 0; k < 10; ++k) MakeCandidate(dir, "scan", k);
  const std::string base = dir.File("scan");
  // Remove the winner each round: the next in probe order must win next.
  for (int position = 0; position < 10; ++position) {
    const int k = order[position];
    SCOPED_TRACE(std::string("expecting ") + kImageExtensions[k]);
    // The previous round moved the index to its winner, so it is set back to keep the probe order
    // the same in every round.
    extension = 7;
    const auto size = SizeWith(ReadImageSize, base);
    ASSERT_EQ(1, size.ok) << size.error;
    EXPECT_EQ(10 + k, size.width);
    EXPECT_EQ(k, extension);
    std::filesystem::remove(base + kImageExtensions[k]);
  }
  // All ten files are gone by now. A search that finds nothing must leave the index where it was.
  extension = 7;
  EXPECT_EQ("Cannot find image file with basename " + base + "\n",
            SizeWith(ReadImageSize, base).error);
  EXPECT_EQ(7, extension);
}

TEST(BasenameSearch, PgmAndTifPresentFollowsTheLastSuccess) {
  pairreg_test::TempDir dir;
  MakeCandidate(dir, "scan", 0);
  MakeCandidate(dir, "scan", 4);
  MakeCandidate(dir, "other", 4);
  extension = 0;
  // Both scan.tif and scan.pgm exist. From index 0 the TIFF comes first, and its width of 10
  // identifies it.
  EXPECT_EQ(10, ReadWhole(dir.File("scan")).width);
  EXPECT_EQ(0, extension);
  // A success with ".pgm" elsewhere moves the start of every later search.
  EXPECT_EQ(14, ReadWhole(dir.File("other")).width);
  EXPECT_EQ(4, extension);
  // The same basename now gives the PGM of width 14, because the search starts at index 4.
  EXPECT_EQ(14, ReadWhole(dir.File("scan")).width);
  EXPECT_EQ(14, SizeWith(ReadImageSize, dir.File("scan")).width);
}

TEST(BasenameSearch, FirstCandidateUndecodableFailsWithItsMessage) {
  pairreg_test::TempDir dir;
  const std::string base = dir.File("scan");
  // Existence alone decides the choice. The search stops at this file, and the valid .jpg at index
  // 6 is not tried after decoding fails.
  dir.Write("scan.pgm", "not a pgm at all");
  MakeCandidate(dir, "scan", 6);
  extension = 4;
  const auto whole = ReadWhole(base);
  EXPECT_EQ(0, whole.ok);
  EXPECT_EQ("Image file " + base + ".pgm not binary pgm.\n", whole.error);
  EXPECT_EQ(4, extension);
  EXPECT_EQ("Image file " + base + ".pgm not binary pgm.\n",
            SizeWith(ReadImageSize, base).error);
  EXPECT_EQ(4, extension);
}

TEST(BasenameSearch, DirectoryCountsAsExisting) {
  pairreg_test::TempDir dir;
  const std::string base = dir.File("scan");
  // The folder takes the .pgm name, so it wins over the valid .PGM file at index 5. The failure is
  // reported as wrong content, not as a file that could not be opened.
  ASSERT_EQ(0, mkdir((base + ".pgm").c_str(), 0755));
  MakeCandidate(dir, "scan", 5);
  extension = 4;
  const auto whole = ReadWhole(base);
  EXPECT_EQ(0, whole.ok);
  EXPECT_EQ("Image file " + base + ".pgm not binary pgm.\n", whole.error);
  EXPECT_EQ(4, extension);
}

TEST(BasenameSearch, SuccessfulSearchThenFailedRegionStillMovesTheIndex) {
  pairreg_test::TempDir dir;
  MakeCandidate(dir, "scan", 8);
  extension = 0;
  unsigned char *image = nullptr;
  int width = 0, height = 0;
  char error[4096] = "";
  // The x range 5 to 1 is empty, so the call fails, but only after scan.JPG has been found. The
  // index therefore moves from 0 to 8 in spite of the result 0.
  EXPECT_EQ(0, ReadImage(dir.File("scan").c_str(), &image, &width, &height, 5, 1,
                         0, 0, error));
  EXPECT_EQ(8, extension);
}

}  // namespace
