// picture_failure_test.cpp -- both picture writers refuse what they cannot draw or store, leaving no file behind.
#include <pairreg/pictures.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "demo_pair_test.h"
#include "folder_listing.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Listing;
using pairreg_test::ShiftedIdentity;
using pairreg_test::TempDir;

// Gives the overlay and error plot writers paths and arguments they must refuse, then checks the
// zero return, the message and the folder's contents. Overlay, Plot, OverlayOf and PlotOf bind the
// other arguments into a Writer that takes only a path and an error buffer, so one table can mix
// the functions. These Writers hold a reference to the Fixture, which has to outlive them. The
// failure halfway through a write needs a process-wide limit and runs in a child process.
constexpr int kSize = 64;

using Writer = std::function<int(const char *path, char *error)>;

// Noise, which no PNG compresses to less than a few kilobytes.
std::vector<unsigned char> Noise() {
  std::vector<unsigned char> image(kSize * kSize);
  // The seed is fixed, so each run draws the same noise. It must not be zero, because xorshift
  // never leaves zero.
  std::uint32_t state = 2463534242u;  // xorshift32
  for (unsigned char &pixel : image) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    pixel = static_cast<unsigned char>(state >> 24);
  }
  return image;
}

// Both grids point into nodes, so nodes must stay declared before them, and a copied Fixture would
// still point at the original's nodes. The 2 x 2 map at level 6 spans the 64-pixel image, moved by
// 1.5 pixels; single is a 1 x 1 view of the same nodes, used as a map too small to draw.
struct Fixture {
  std::vector<unsigned char> image = Noise();
  std::vector<MapElement> nodes = ShiftedIdentity(2, 6, 1.5, 0);
  MapGrid map{nodes.data(), 6, 2, 2, 0, 0};
  MapGrid single{nodes.data(), 6, 1, 1, 0, 0};
};

Writer Overlay(const Fixture &f, const MapGrid *before, const MapGrid *after, int size) {
  // The map pointers and the size are copied into the closure, but the fixture is captured by
  // reference, which keeps the grids' pointers valid without copying the image.
  return [=, &f](const char *path, char *error) {
    return WriteOverlayPng(path, f.image.data(), f.image.data(), size, before, after, error);
  };
}

Writer Plot(const Fixture &f, const MapGrid *truth, const MapGrid *map, double scale) {
  return [=, &f](const char *path, char *error) {
    return WriteErrorPlotPng(path, f.image.data(), kSize, truth, map, scale, error);
  };
}

// The pair's images are the fixture's noise, whatever sizes they are said to have.
struct Sizes {
  int imageWidth, imageHeight, referenceWidth, referenceHeight;
};

// The sizes are passed on unchecked against the buffer, which holds 64 x 64 = 4096 bytes. The
// valid ones used here, 64 x 32 and 32 x 64, need 2048; larger ones suit only cases refused before
// pixels are read.
Writer OverlayOf(const Fixture &f, const unsigned char *image, const unsigned char *reference,
                 Sizes sizes) {
  return [=, &f](const char *path, char *error) {
    return WriteOverlayPngOf(path, image, sizes.imageWidth, sizes.imageHeight, reference,
                             sizes.referenceWidth, sizes.referenceHeight, &f.map, &f.map, error);
  };
}

Writer PlotOf(const Fixture &f, const unsigned char *image, int width, int height) {
  return [=, &f](const char *path, char *error) {
    return WriteErrorPlotPngOf(path, image, width, height, &f.map, &f.map, 10.0, error);
  };
}

TEST(PictureFailure, UnwritablePathGivesAMessageNamingItAndNoFile) {
  Fixture f;
  struct Case { const char *name; Writer write; };
  const Case cases[] = {
      {"overlay", Overlay(f, &f.map, &f.map, kSize)},
      {"error plot", Plot(f, &f.map, &f.map, 10.0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A folder already has the picture's name, so no file can take its place; the other path fails
    // because its parent folder does not exist.
    std::filesystem::create_directory(dir.File("taken.png"));
    for (const std::string &path : {dir.File("missing/picture.png"), dir.File("taken.png")}) {
      SCOPED_TRACE(path);
      char error[4096] = "";
      EXPECT_EQ(0, c.write(path.c_str(), error));
      EXPECT_NE(nullptr, std::strstr(error, path.c_str())) << error;
      EXPECT_EQ('\n', error[std::strlen(error) - 1]);
    }
    // Only the folder that was in the way: no picture and no partial file.
    EXPECT_EQ(std::set<std::string>{"taken.png"}, Listing(dir));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.png")));
  }
}

// Writes an overlay with files limited to 512 bytes, so that libpng's own
// writes fail halfway and its error comes back through the writer's
// longjmp; prints the message and ends the process with the result.
[[noreturn]] void WriteUnderFileSizeLimit(const std::string &path) {
  Fixture f;
  // By default SIGXFSZ ends the process when a file passes the limit. Ignored, it lets the write
  // return an error that libpng can report.
  std::signal(SIGXFSZ, SIG_IGN);
  // The noise alone is 4096 bytes and hardly compresses, so the PNG must cross 512 bytes partway
  // through.
  const rlimit limit{512, 512};
  setrlimit(RLIMIT_FSIZE, &limit);
  char error[4096] = "";
  const int written = Overlay(f, &f.map, &f.map, kSize)(path.c_str(), error);
  std::fputs(error, stderr);
  // The writer's result becomes the exit code, so a refusal exits with 0. std::exit does not
  // destroy the caller's locals, which leaves the temporary folder for the parent to inspect.
  std::exit(written);
}

// In a child process, so that the limit binds nothing else.
TEST(PictureFailure, WriteFailingHalfwayLeavesNoPartialFile) {
  TempDir dir;
  const std::string path = dir.File("picture.png");
  // Exit code 0 here means that the writer returned 0, its failure value; the pattern is matched
  // against the message the child printed to stderr.
  EXPECT_EXIT(WriteUnderFileSizeLimit(path), ::testing::ExitedWithCode(0),
              "Could not write the PNG file .*picture\\.png: Write Error");
  EXPECT_TRUE(Listing(dir).empty());
}

TEST(PictureFailure, ArgumentsThatMakeNoPictureAreRefused) {
  Fixture f;
  const unsigned char *noise = f.image.data();
  struct Case { const char *name; Writer write; const char *says; };
  // Each row spoils one argument and keeps the rest drawable. A side of 65537 is one past the
  // largest allowed, and 0 and -1 lie below the smallest.
  const Case cases[] = {
      {"overlay of a 1 x 1 map", Overlay(f, &f.map, &f.single, kSize), "after map has 1 x 1"},
      {"overlay without a map", Overlay(f, nullptr, &f.map, kSize), "No before map"},
      {"overlay of size 0", Overlay(f, &f.map, &f.map, 0), "0 x 0 image (sides of 1 to 65536"},
      {"plot against a 1 x 1 map", Plot(f, &f.map, &f.single, 10.0), "compared map has 1 x 1"},
      {"plot with a zero scale", Plot(f, &f.map, &f.map, 0.0), "arrow scale"},
      {"plot with a NaN scale", Plot(f, &f.map, &f.map, NAN), "arrow scale"},
      {"overlay without a reference", OverlayOf(f, noise, nullptr, {64, 32, 32, 64}),
       "No reference given for the picture"},
      {"overlay without an image", OverlayOf(f, nullptr, noise, {64, 32, 32, 64}),
       "No image given for the picture"},
      {"overlay of a reference 0 wide", OverlayOf(f, noise, noise, {64, 32, 0, 64}),
       "0 x 64 reference"},
      {"overlay of a reference 65537 high", OverlayOf(f, noise, noise, {64, 32, 32, 65537}),
       "32 x 65537 reference"},
      {"overlay of an image 0 high", OverlayOf(f, noise, noise, {64, 0, 32, 64}),
       "64 x 0 image"},
      {"overlay of an image -1 wide", OverlayOf(f, noise, noise, {-1, 32, 32, 64}),
       "-1 x 32 image"},
      {"plot of an image 65537 wide", PlotOf(f, noise, 65537, 1), "65537 x 1 image"},
      {"plot of an image 0 high", PlotOf(f, noise, 64, 0), "64 x 0 image"},
      {"plot without an image", PlotOf(f, nullptr, 64, 64), "No image given"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so a leftover file is pinned to the case that made it.
    TempDir dir;
    char error[4096] = "";
    EXPECT_EQ(0, c.write(dir.File("picture.png").c_str(), error));
    // Stops here on an empty message, since the line feed check below subtracts one from its
    // length.
    ASSERT_NE(0u, std::strlen(error));
    EXPECT_NE(nullptr, std::strstr(error, c.says)) << error;
    // One line: its only line feed ends it.
    EXPECT_EQ(error + std::strlen(error) - 1, std::strchr(error, '\n')) << error;
    EXPECT_TRUE(Listing(dir).empty());
  }
  char error[4096] = "";
  // The loop above passes a real path each time, so the null path is tried separately, with an
  // image and maps that are otherwise valid.
  EXPECT_EQ(0, PlotOf(f, noise, 64, 64)(nullptr, error));
  EXPECT_NE(nullptr, std::strstr(error, "No path given")) << error;
}

}  // namespace
