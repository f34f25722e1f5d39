// whole_write_test.cpp -- WriteImageWhole and WriteMapWhole replace a file whole or leave it alone; CheckOutputPath's rules.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <pairreg/picfile.h>
#include <pairreg/warp.h>

#include "folder_listing.h"
#include "interposed_calls.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Listing;
using pairreg_test::TempDir;

// Multiplying by 7 and keeping the low byte runs through all 256 values before one repeats,
// because 7 is odd: pixel 36 is 252 and pixel 37 wraps to 3 (259 - 256). A lost, repeated or
// shifted row therefore changes the comparison in the tests that read the image back.
std::vector<unsigned char> Ramp(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  return pixels;
}

// Reads an image through the library's own reader, so the tests compare pixels and not file bytes.
// A read that fails is recorded with ADD_FAILURE, which does not stop the test; the empty vector
// returned then fails the caller's comparison too.
std::vector<unsigned char> ReadBack(const std::string &path, int *width, int *height) {
  unsigned char *pixels = nullptr;
  char error[4096];
  if (!ReadImage(path.c_str(), &pixels, width, height, -1, -1, -1, -1, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  // The buffer from ReadImage belongs to the caller and has to be released with free, so the
  // pixels are copied into a vector first and no test needs to release anything.
  std::vector<unsigned char> copy(pixels, pixels + static_cast<std::size_t>(*width) * *height);
  std::free(pixels);
  return copy;
}

// Each name starts out holding text that is no image, so a correct read can only come from a file
// that was really replaced. The upper-case name checks that the extension is matched without
// regard to case.
TEST(WriteImageWhole, WritesEachFormatByNameAndReplacesAnOldFile) {
  TempDir dir;
  const std::vector<unsigned char> pixels = Ramp(23, 17);
  for (const char *name : {"out.pgm", "out.tif", "out.TIFF"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.Write(name, "old content");
    char error[4096];
    ASSERT_EQ(1, WriteImageWhole(path.c_str(), pixels.data(), 23, 17, error)) << error;
    int width = 0, height = 0;
    EXPECT_EQ(pixels, ReadBack(path, &width, &height));
    EXPECT_EQ(23, width);
    EXPECT_EQ(17, height);
    // Created like any other new file, not private as a temporary starts.
    const mode_t mask = umask(0);
    // umask can only be read by setting it, hence the 0 above; the old mask goes back at once, or
    // files created later would get wider permissions.
    umask(mask);
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // With a mask of 022 this expects 0644. A temporary from mkstemp starts as 0600, and renaming
    // it without changing its mode would fail here.
    EXPECT_EQ(0666 & ~mask, info.st_mode & 0777);
  }
  // The exact set of names also shows that no temporary stayed behind after the three writes.
  EXPECT_EQ((std::set<std::string>{"out.pgm", "out.tif", "out.TIFF"}), Listing(dir));
}

// Each case has to return 0, give its exact message and leave the folder's names as they were. The
// cases cover both refusals by the image writer and paths whose folder or target cannot be used.
TEST(WriteImageWhole, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.Write("old.pgm", "old pgm");
  dir.Write("old.png", "old png");
  dir.Write("file", "a file, not a folder");
  std::filesystem::create_directory(dir.path() / "folder.pgm");
  const std::vector<unsigned char> pixels = Ramp(8, 8);
  struct Case { const char *name; std::string path; int width; std::string message; };
  const Case cases[] = {
      // The writer refuses after the temporary was made: the temporary goes.
      {"size the writer refuses", dir.File("old.pgm"), -1,
       "Image " + dir.File("old.pgm") + " has an unsupported size (-1 x 8 pixels)\n"},
      {"name the writer refuses", dir.File("old.png"), 8,
       "Unrecognized file extension for image file " + dir.File("old.png") + "\n"},
      {"folder that is a file", dir.File("file/out.pgm"), 8,
       dir.File("file") + " for " + dir.File("file/out.pgm") + " is not a folder\n"},
      {"missing folder", dir.File("none/out.pgm"), 8,
       "the folder " + dir.File("none") + " for " + dir.File("none/out.pgm") + " does not exist\n"},
      {"path that is a folder", dir.File("folder.pgm"), 8,
       dir.File("folder.pgm") + " is a folder, not a file\n"},
  };
  // One snapshot serves all the cases, because none of them may add or remove a name.
  const std::set<std::string> before = Listing(dir);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char error[4096] = "";
    EXPECT_EQ(0, WriteImageWhole(c.path.c_str(), pixels.data(), c.width, 8, error));
    EXPECT_EQ(c.message, error);
    EXPECT_EQ(before, Listing(dir));
  }
  // The listings compare names only, so the contents of the two old files are checked separately.
  EXPECT_EQ("old pgm", dir.Read("old.pgm"));
  EXPECT_EQ("old png", dir.Read("old.png"));
}

// A file size limit fails the write as a full disk does, without filling one.
TEST(WriteImageWhole, AWriteTheStorageRefusesSaysWhy) {
  TempDir dir;
  const std::string path = dir.Write("old.pgm", "old pgm");
  const std::vector<unsigned char> pixels = Ramp(64, 64);
  struct rlimit before;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with EFBIG, which the writer can report.
  void (*action)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  // The 64 x 64 image has 4096 bytes of pixels, well over 1024. Only the soft limit is lowered;
  // the hard one stays, so the process may raise the soft limit again afterwards.
  small.rlim_cur = 1024;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  char error[4096] = "";
  const int written = WriteImageWhole(path.c_str(), pixels.data(), 64, 64, error);
  // The limit and the signal action are restored before the results are checked, since both apply
  // to the whole process and would reach the tests that follow.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, action);
  EXPECT_EQ(0, written);
  EXPECT_NE(std::string::npos, std::string(error).find(std::strerror(EFBIG))) << error;
  EXPECT_EQ("old pgm", dir.Read("old.pgm"));
  EXPECT_EQ(std::set<std::string>{"old.pgm"}, Listing(dir));
}

TEST(WriteMapWhole, WritesAMapThatReadsBackAndKeepsTheOldOneOnFailure) {
  TempDir dir;
  // The fractions 1.5, 1.25 and 0.5 are exact in binary, so they can be compared for equality
  // after the round trip. The last node differs in x, y and c, so swapped fields would show.
  const std::vector<MapElement> nodes = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1.5f, 1.25f, 0.5f}};
  // The grid only points at the nodes, so the vector must outlive it. Level 6, 2 x 2 nodes, offset
  // (1, -2): unequal offsets, one of them negative, reveal a swap or a lost sign.
  const MapGrid grid{nodes.data(), 6, 2, 2, 1, -2};
  const std::string path = dir.File("out.map");
  char error[4096];
  ASSERT_EQ(1, WriteMapWhole(path.c_str(), &grid, "a.pgm", "b.pgm", error)) << error;

  MapElement *read = nullptr;
  int level, width, height, offsetX, offsetY;
  char img[4096], ref[4096];
  ASSERT_EQ(1, ReadMap(path.c_str(), &read, &level, &width, &height, &offsetX, &offsetY, img, ref,
                       error)) << error;
  EXPECT_EQ((std::vector<int>{6, 2, 2, 1, -2}),
            (std::vector<int>{level, width, height, offsetX, offsetY}));
  EXPECT_STREQ("a.pgm", img);
  EXPECT_STREQ("b.pgm", ref);
  // Index 3 is the last of the four nodes, so reading it also shows that the nodes before it were
  // all stored.
  EXPECT_EQ(1.25f, read[3].y);
  EXPECT_EQ(0.5f, read[3].c);
  // ReadMap allocates the nodes and leaves them to the caller to free.
  std::free(read);

  // A name the header cannot hold is refused; the map written above stays.
  const std::string written = dir.Read("out.map");
  // The space in "a b.pgm" is what makes the name unusable.
  EXPECT_EQ(0, WriteMapWhole(path.c_str(), &grid, "a b.pgm", "b.pgm", error));
  // A position of 0 means the message starts with this text; the rest of its wording is left open.
  EXPECT_EQ(0u, std::string(error).find("WriteMap: image names for map file " + path)) << error;
  EXPECT_EQ(written, dir.Read("out.map"));
  EXPECT_EQ(std::set<std::string>{"out.map"}, Listing(dir));
}

TEST(CheckOutputPath, AcceptsANewOrOldFileInAWritableFolderOnly) {
  TempDir dir;
  dir.Write("old.pgm", "x");
  std::filesystem::create_directory(dir.path() / "sub");
  char error[4096];
  for (const std::string &ok : {dir.File("new.pgm"), dir.File("old.pgm"), dir.File("sub/x.tif")}) {
    SCOPED_TRACE(ok);
    EXPECT_EQ(1, CheckOutputPath(ok.c_str(), error)) << error;
  }
  struct Case { std::string path, message; };
  // These paths must be refused before anything is written. In the last one, 245 letters and the 4
  // characters of ".map" make the 249 that the message counts.
  const Case cases[] = {
      {"", "an empty name names no file\n"},
      {dir.File("sub") + "/", dir.File("sub") + "/ is a folder, not a file\n"},
      {dir.File("sub"), dir.File("sub") + " is a folder, not a file\n"},
      {dir.File("old.pgm/x.pgm"), dir.File("old.pgm") + " for " + dir.File("old.pgm/x.pgm") +
                                      " is not a folder\n"},
      {dir.File("no/x.pgm"), "the folder " + dir.File("no") + " for " + dir.File("no/x.pgm") +
                                 " does not exist\n"},
      // Fits the folder, but not once the temporary's part is added.
      {dir.File(std::string(245, 'n') + ".map"),
       "the name of " + dir.File(std::string(245, 'n') + ".map") +
           " is too long to be written safely (249 characters; at most 228)\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(0, CheckOutputPath(c.path.c_str(), error));
    EXPECT_EQ(c.message, error);
  }
}

// A process number no process has: its temporaries are stale.
constexpr const char *kGonePid = "999999999";

TEST(RemoveStaleTemporaries, RemovesOnlyTheHiddenTemporariesOfProcessesThatAreGone) {
  TempDir dir;
  // The test's own process is certain to be running, so a temporary with its number must survive.
  const std::string alive = std::to_string(getpid());
  const std::set<std::string> kept = {
      // User files that only look temporary.
      "scan.tmp-000001.pgm", "notes.tmp-backup", "out.map.tmp-Ab12Cd", ".pairreg-notes",
      ".pairreg-12-Ab12Cd", ".pairreg-x-Ab12Cd.out.map",
      // A running writer's.
      ".pairreg-" + alive + "-Ab12Cd.out.map"};
  for (const std::string &name : kept) dir.Write(name, "x");
  dir.Write(std::string(".pairreg-") + kGonePid + "-Ab12Cd.out.map", "x");
  dir.Write(std::string(".pairreg-") + kGonePid + "-Zz99Yy.other.map", "x");

  // Given an output's path, only that output's stale temporary goes: the one for other.map is just
  // as stale but stays until the call for the whole folder below, which therefore also counts 1.
  EXPECT_EQ(1, RemoveStaleTemporariesOf(dir.File("out.map").c_str()));
  std::set<std::string> left = kept;
  left.insert(std::string(".pairreg-") + kGonePid + "-Zz99Yy.other.map");
  EXPECT_EQ(left, Listing(dir));
  EXPECT_EQ(1, RemoveStaleTemporaries(dir.path().c_str()));
  EXPECT_EQ(kept, Listing(dir));
}

TEST(IsSameFile, ComparesFilesNotSpellings) {
  TempDir dir;
  dir.Write("a.pgm", "a");
  dir.Write("b.pgm", "b");
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_symlink(dir.File("a.pgm"), dir.File("link.pgm"));
  std::filesystem::create_hard_link(dir.File("b.pgm"), dir.File("sub/hard.pgm"));
  struct Case { std::string a, b; int same; };
  // A path such as sub/..//new/./deeper/x.tif has to reduce to new/deeper/x.tif: "sub/.." cancels
  // out, and the doubled slash and the "." add nothing.
  const Case cases[] = {
      {dir.File("a.pgm"), dir.File("sub/../a.pgm"), 1},
      {dir.File("a.pgm"), dir.File("link.pgm"), 1},
      {dir.File("b.pgm"), dir.File("sub/hard.pgm"), 1},
      {dir.File("a.pgm"), dir.File("b.pgm"), 0},
      // Not there yet: one folder and one name make one file.
      {dir.File("new.map"), dir.File("sub/../new.map"), 1},
      {dir.File("new.map"), dir.File("sub/new.map"), 0},
      {dir.File("new.map"), dir.File("a.pgm"), 0},
      // Nor their folders: the same names, folder by folder, up to one that is.
      {dir.File("new/deeper/x.tif"), dir.File("sub/..//new/./deeper/x.tif"), 1},
      {dir.File("new/x.tif"), dir.File("link.pgm/../new/x.tif"), 0},
      {dir.File("new/x.tif"), dir.File("other/x.tif"), 0},
      {"new/x.tif", "./new/x.tif/", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(c.same, IsSameFile(c.a.c_str(), c.b.c_str()));
  }
}

TEST(WriteFileWhole, PutsTheFolderOnDiskAfterTheRename) {
  TempDir dir;
  const std::vector<MapElement> nodes = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  const MapGrid grid{nodes.data(), 6, 2, 2, 0, 0};
  char error[4096];
  // Recording starts just before the write, so the list holds no calls from setting up the folder.
  pairreg_test::StartRecordingCalls();
  ASSERT_EQ(1, WriteMapWhole(dir.File("out.map").c_str(), &grid, "a.pgm", "b.pgm", error)) << error;
  const std::vector<std::string> calls = pairreg_test::StopRecordingCalls();
  const auto renamed = std::find(calls.begin(), calls.end(), "rename " + dir.File("out.map"));
  ASSERT_NE(calls.end(), renamed);
  // The search starts at the rename, so an earlier fsync of the folder does not count. Until the
  // folder itself is synced, a crash could still undo the rename.
  EXPECT_NE(calls.end(), std::find(renamed, calls.end(), "fsync folder " + dir.path().string()));
}

}  // namespace
