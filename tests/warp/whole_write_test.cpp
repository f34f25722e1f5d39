// whole_write_test.cpp -- WriteImageWhole and WriteMapWhole replace a file whole or leave it alone; CheckOutputPath's rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <pairreg/picfile.h>
#include <pairreg/warp.h>

#include "folder_listing.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Listing;
using pairreg_test::TempDir;

std::vector<unsigned char> Ramp(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  return pixels;
}

std::vector<unsigned char> ReadBack(const std::string &path, int *width, int *height) {
  unsigned char *pixels = nullptr;
  char error[4096];
  if (!ReadImage(path.c_str(), &pixels, width, height, -1, -1, -1, -1, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  std::vector<unsigned char> copy(pixels, pixels + static_cast<std::size_t>(*width) * *height);
  std::free(pixels);
  return copy;
}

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
    umask(mask);
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0666 & ~mask, info.st_mode & 0777);
  }
  EXPECT_EQ((std::set<std::string>{"out.pgm", "out.tif", "out.TIFF"}), Listing(dir));
}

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
  const std::set<std::string> before = Listing(dir);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char error[4096] = "";
    EXPECT_EQ(0, WriteImageWhole(c.path.c_str(), pixels.data(), c.width, 8, error));
    EXPECT_EQ(c.message, error);
    EXPECT_EQ(before, Listing(dir));
  }
  EXPECT_EQ("old pgm", dir.Read("old.pgm"));
  EXPECT_EQ("old png", dir.Read("old.png"));
}

TEST(WriteMapWhole, WritesAMapThatReadsBackAndKeepsTheOldOneOnFailure) {
  TempDir dir;
  const std::vector<MapElement> nodes = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1.5f, 1.25f, 0.5f}};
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
  EXPECT_EQ(1.25f, read[3].y);
  EXPECT_EQ(0.5f, read[3].c);
  std::free(read);

  // A name the header cannot hold is refused; the map written above stays.
  const std::string written = dir.Read("out.map");
  EXPECT_EQ(0, WriteMapWhole(path.c_str(), &grid, "a b.pgm", "b.pgm", error));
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
  const Case cases[] = {
      {"", "an empty name names no file\n"},
      {dir.File("sub") + "/", dir.File("sub") + "/ is a folder, not a file\n"},
      {dir.File("sub"), dir.File("sub") + " is a folder, not a file\n"},
      {dir.File("old.pgm/x.pgm"), dir.File("old.pgm") + " for " + dir.File("old.pgm/x.pgm") +
                                      " is not a folder\n"},
      {dir.File("no/x.pgm"), "the folder " + dir.File("no") + " for " + dir.File("no/x.pgm") +
                                 " does not exist\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(0, CheckOutputPath(c.path.c_str(), error));
    EXPECT_EQ(c.message, error);
  }
}

}  // namespace
