// bitmap_reader_test.cpp -- ReadBitmapSize and ReadBitmap: name rules, basename search and region copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include <pairreg/picfile.h>

#include "pbm_fixture.h"
#include "temp_dir.h"

namespace {

using pairreg_test::TempDir;
using pbm_fixture::Block;
using pbm_fixture::P4File;
using pbm_fixture::PatternRaster;

// The starting values are results no test expects, so an output the call never wrote shows up as
// -1 or -9 instead of passing for a real one.
struct SizeResult {
  int ok = -1, width = -9, height = -9;
  std::string error;
};

// The buffer starts as an empty string, so error stays empty when the call writes no message.
SizeResult SizeOf(const std::string &name) {
  SizeResult r;
  char error[4096] = "";
  r.ok = ReadBitmapSize(name.c_str(), &r.width, &r.height, error);
  r.error = error;
  return r;
}

struct BitmapResult {
  int ok = -1, width = -9, height = -9;
  std::string raster, error;
};

// The four bounds default to -1, which asks for the whole bitmap. The raster is copied into a
// string, so the result does not depend on block, which ends with this function.
BitmapResult Read(const std::string &name, int xmin = -1, int xmax = -1,
                  int ymin = -1, int ymax = -1) {
  BitmapResult r;
  char error[4096] = "";
  Block block;
  r.ok = ReadBitmap(name.c_str(), &block.data, &r.width, &r.height, xmin, xmax,
                    ymin, ymax, error);
  // Size and data are used only after success; on failure raster stays empty. Rows are whole
  // bytes: a 10 x 2 bitmap takes 2 * 2 = 4 bytes.
  if (r.ok == 1) {
    r.raster = block.Bytes(static_cast<std::size_t>(pbm_fixture::RowBytes(r.width)) * r.height);
  }
  r.error = error;
  return r;
}

// Each file's width tells which one a name resolved to.
void WriteFiles(const TempDir &dir) {
  // "m.pbm" and "m.PBM" are two files only where file names are case-sensitive; elsewhere the
  // later write would replace width 11 by 13.
  dir.Write("m.pbm", P4File(11, 1));
  ASSERT_TRUE(pbm_fixture::WriteGzip(dir.File("m.pbm.gz"), P4File(12, 1)));
  dir.Write("m.PBM", P4File(13, 1));
  ASSERT_TRUE(pbm_fixture::WriteGzip(dir.File("m.Pbm.Gz"), P4File(14, 1)));
  dir.Write("m.pbm.pbm", P4File(15, 1));
  // This is what the basename ".pbm" leads to once ".pbm" is appended; the next file does the same
  // for ".pbm.gz".
  dir.Write(".pbm.pbm", P4File(16, 1));
  ASSERT_TRUE(pbm_fixture::WriteGzip(dir.File(".pbm.gz.pbm.gz"), P4File(17, 1)));
}

// Both entry points give the same text here, unlike for a wrong magic, where one says "Bitmap
// file" and the other "Mask file".
TEST(BitmapNames, EmptyNameFailsInBothEntryPoints) {
  EXPECT_EQ("Bitmap filename is empty.\n", SizeOf("").error);
  EXPECT_EQ("Bitmap filename is empty.\n", Read("").error);
}

TEST(BitmapNames, ExtensionChoosesTheReaderInAnyCase) {
  // `remembered`: bitmapExtension afterwards, from 1 before; only a
  // basename search moves it.
  struct Case { const char *name; int width; int remembered; };
  const Case cases[] = {
      {"m.pbm", 11, 1}, {"m.pbm.gz", 12, 1}, {"m.PBM", 13, 1}, {"m.Pbm.Gz", 14, 1},
      // A name that is only an extension is a basename.
      {".pbm", 16, 0}, {".pbm.gz", 17, 1},
      // "m.pbm.pbm" ends in ".pbm": read as named, no search.
      {"m.pbm.pbm", 15, 1},
  };
  TempDir dir;
  WriteFiles(dir);
  // The names must be relative: with a directory in front, ".pbm" would no longer be the entire
  // name and would not be treated as a basename.
  pbm_fixture::InDirectory inside(dir.path());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The variable is shared by all calls, so each case sets it again. From 1, the basename ".pbm"
    // first tries ".pbm.pbm.gz", which does not exist, then finds ".pbm.pbm" (width 16) and leaves
    // 0.
    bitmapExtension = 1;
    const SizeResult size = SizeOf(c.name);
    ASSERT_EQ(1, size.ok) << size.error;
    EXPECT_EQ(c.width, size.width);
    EXPECT_EQ(c.remembered, bitmapExtension);
    const BitmapResult whole = Read(c.name);
    ASSERT_EQ(1, whole.ok) << whole.error;
    EXPECT_EQ(c.width, whole.width);
    EXPECT_EQ(c.remembered, bitmapExtension);
  }
}

TEST(BitmapSearch, FindsTheGzipFileAndThenProbesItFirst) {
  TempDir dir;
  ASSERT_TRUE(pbm_fixture::WriteGzip(dir.File("mask.pbm.gz"), P4File(10, 2)));
  // From 0 the search tries "mask.pbm" first, misses, finds "mask.pbm.gz" and stores 1 for the
  // next search.
  bitmapExtension = 0;
  const BitmapResult r = Read(dir.File("mask"));
  ASSERT_EQ(1, r.ok) << r.error;
  EXPECT_EQ(PatternRaster(10, 2), r.raster);
  EXPECT_EQ(1, bitmapExtension);
  // With both present, the next search takes ".pbm.gz" first.
  dir.Write("both.pbm", P4File(21, 1));
  ASSERT_TRUE(pbm_fixture::WriteGzip(dir.File("both.pbm.gz"), P4File(22, 1)));
  EXPECT_EQ(22, SizeOf(dir.File("both")).width);
  // Back at 0 the order is reversed, so the same basename now gives the plain file of width 21
  // instead of 22.
  bitmapExtension = 0;
  EXPECT_EQ(21, SizeOf(dir.File("both")).width);
  EXPECT_EQ(0, bitmapExtension);
}

TEST(BitmapSearch, MissingBasenameFails) {
  TempDir dir;
  const std::string base = dir.File("nothing");
  // Starting from 1 shows that a failed search leaves the remembered extension alone, although
  // both candidates were missing.
  bitmapExtension = 1;
  EXPECT_EQ("Cannot find bitmap file with basename " + base + "\n", SizeOf(base).error);
  EXPECT_EQ("Cannot find bitmap file with basename " + base + "\n", Read(base).error);
  EXPECT_EQ(1, bitmapExtension);
}

// Valid gzip files lie beside both broken candidates. If the search went on after a failed read,
// the calls would succeed and bitmapExtension would become 1.
TEST(BitmapSearch, FirstCandidateDecidesEvenWhenItFails) {
  TempDir dir;
  const std::string bad = dir.Write("bad.pbm", "P5\n10 2\n255\n" + std::string(20, 'x'));
  ASSERT_TRUE(pbm_fixture::WriteGzip(dir.File("bad.pbm.gz"), P4File(10, 2)));
  std::filesystem::create_directory(dir.File("dir.pbm"));
  ASSERT_TRUE(pbm_fixture::WriteGzip(dir.File("dir.pbm.gz"), P4File(10, 2)));
  bitmapExtension = 0;
  EXPECT_EQ("Bitmap file not binary pbm: " + bad + "\n", SizeOf(dir.File("bad")).error);
  EXPECT_EQ("Mask file not binary pbm: " + bad + "\n", Read(dir.File("bad")).error);
  // A directory satisfies the existence probe; its reader then fails.
  const BitmapResult r = Read(dir.File("dir"));
  EXPECT_EQ(0, r.ok);
  EXPECT_EQ("Mask file not binary pbm: " + dir.File("dir.pbm") + "\n", r.error);
  EXPECT_EQ(0, bitmapExtension);
}

TEST(BitmapSearch, BasenamesThatCannotTakeTheLongestExtensionAreRefused) {
  // 4088 characters and ".pbm.gz" fill the 4096-character candidate buffer.
  const std::string fits = "/nonexistent/" + std::string(4088 - 13, 'b');
  const std::string tooLong = fits + "b";
  bitmapExtension = 0;
  // Only the start is compared, since the 38 characters of text before the name plus 4088 would
  // not fit the error buffer.
  EXPECT_EQ(0u, SizeOf(fits).error.find("Cannot find bitmap file with basename /nonexistent/bbb"));
  // One character more must give another message in both entry points, cut to fit the buffer yet
  // still showing the start of the name and ending in a newline.
  for (const std::string &error : {SizeOf(tooLong).error, Read(tooLong).error}) {
    EXPECT_EQ(std::string::npos, error.find("Cannot find")) << error;
    EXPECT_NE(std::string::npos, error.find("/nonexistent/bbb")) << error;
    EXPECT_LT(error.size(), 4096u);
    EXPECT_EQ('\n', error.back());
  }
}

// The expected region, bit by bit, from the rules: rows at or past H clear;
// a region with x0 on a byte boundary and x1 inside the bitmap is copied
// bytewise (its padding bits are the source columns that follow x1), any
// other region bitwise with clear padding and clear columns past W.
std::string ExpectedRegion(const std::string &raster, int W, int H, int x0,
                           int x1, int y0, int y1) {
  // w and h are the region's size in pixels, r and R the bytes per row of region and source.
  // Columns 8 to 20 of a 37-wide bitmap give w = 13, r = 2, R = 5.
  const int w = x1 - x0 + 1, h = y1 - y0 + 1, r = (w + 7) / 8, R = (W + 7) / 8;
  const bool bytewise = x1 < W && x0 % 8 == 0;
  std::string out(static_cast<std::size_t>(r) * h, '\0');
  for (int j = 0; j < h; ++j) {
    // The loop runs over the padding bits too, since they are part of the compared bytes.
    for (int i = 0; i < r * 8; ++i) {
      const int x = x0 + i, y = y0 + j;
      // For columns 8 to 20 the bytewise copy also takes columns 21 to 23. It cannot leave the
      // source row: x1 < W keeps the last byte within R, as with 32 to 36, which reads bits up to
      // 39 of 40.
      const bool inside = bytewise ? true : (i < w && x < W);
      // The range tests come first so that Bit is asked only for positions inside the raster.
      if (y < H && inside && pbm_fixture::Bit(raster, R, x, y)) {
        // The leftmost pixel is the highest bit: i = 10 sets 0x20 in byte 1 of the row.
        out[j * r + i / 8] = static_cast<char>(out[j * r + i / 8] | (0x80 >> (i % 8)));
      }
    }
  }
  return out;
}

TEST(BitmapRegion, CopiesFollowTheBytewiseAndBitwiseRules) {
  // A width of 37 leaves 3 padding bits in each 5-byte source row, so regions can end inside the
  // last byte or beyond it.
  const int W = 37, H = 5;
  struct Case { const char *name; int xmin, xmax, ymin, ymax; int x0, x1, y0, y1; };
  const Case cases[] = {
      {"whole by -1", -1, -1, -1, -1, 0, 36, 0, 4},
      {"whole by exact bounds", 0, 36, 0, 4, 0, 36, 0, 4},
      {"bytewise from x0 = 8, w not a multiple of 8", 8, 20, 1, 3, 8, 20, 1, 3},
      {"bytewise from x0 = 0", 0, 9, -1, -1, 0, 9, 0, 4},
      {"bytewise up to the last column", 32, 36, 0, 0, 32, 36, 0, 0},
      {"bitwise from x0 = 3", 3, 20, 0, 4, 3, 20, 0, 4},
      {"bitwise from x0 = 3, one column", 3, 3, 2, 2, 3, 3, 2, 2},
      {"5 columns past the right edge", 16, 41, 0, 4, 16, 41, 0, 4},
      {"rows below the bitmap", 0, 36, 3, 7, 0, 36, 3, 7},
      {"negative lower bounds clip at the corner", -7, 9, -7, 2, 0, 9, 0, 2},
      {"wholly right of the bitmap", 40, 50, 0, 1, 40, 50, 0, 1},
      {"wholly below the bitmap", 0, 9, 5, 6, 0, 9, 5, 6},
  };
  TempDir dir;
  const std::string raster = PatternRaster(W, H);
  const std::string path = dir.Write("r.pbm", P4File(W, H));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const BitmapResult r = Read(path, c.xmin, c.xmax, c.ymin, c.ymax);
    ASSERT_EQ(1, r.ok) << r.error;
    // Only the lower bounds are clipped. Columns 16 to 41 come back 26 wide although the bitmap
    // has just 21 of them, the rest being clear.
    EXPECT_EQ(c.x1 - c.x0 + 1, r.width);
    EXPECT_EQ(c.y1 - c.y0 + 1, r.height);
    EXPECT_EQ(ExpectedRegion(raster, W, H, c.x0, c.x1, c.y0, c.y1), r.raster);
  }
}

TEST(BitmapRegion, BytewisePaddingCarriesSourceBitsBitwisePaddingIsClear) {
  // All pixels set: padding bits show directly which copy was made.
  const int W = 24, H = 2;
  TempDir dir;
  const std::string path = dir.Write("ones.pbm", pbm_fixture::P4Header(W, H) + std::string(6, '\xFF'));
  // Column 8 starts a byte, so source byte 1 is copied whole and its 3 padding bits are set.
  const BitmapResult bytewise = Read(path, 8, 12, 0, 1);  // 5 pixels
  ASSERT_EQ(1, bytewise.ok) << bytewise.error;
  EXPECT_EQ(std::string("\xFF\xFF", 2), bytewise.raster);
  // Column 3 is not on a byte boundary, so just 5 bits are set: 0xF8.
  const BitmapResult bitwise = Read(path, 3, 7, 0, 1);  // 5 pixels
  ASSERT_EQ(1, bitwise.ok) << bitwise.error;
  EXPECT_EQ(std::string("\xF8\xF8", 2), bitwise.raster);
  // Column 16 is on a byte boundary, but 28 lies past the last column 23, so this copy is bitwise
  // as well.
  const BitmapResult pastEdge = Read(path, 16, 28, 0, 0);  // 8 set, 5 past the edge
  ASSERT_EQ(1, pastEdge.ok) << pastEdge.error;
  // The length is given because the zero byte would otherwise end the literal.
  EXPECT_EQ(std::string("\xFF\x00", 2), pastEdge.raster);
}

TEST(BitmapRegion, RegionOfAGzipBitmapFoundByBasename) {
  TempDir dir;
  ASSERT_TRUE(pbm_fixture::WriteGzip(dir.File("g.pbm.gz"), P4File(37, 5)));
  bitmapExtension = 0;
  // Rows 1 to 4 exist in the file; rows 5 and 6 lie below it and come back clear.
  const BitmapResult r = Read(dir.File("g"), 3, 20, 1, 6);
  ASSERT_EQ(1, r.ok) << r.error;
  EXPECT_EQ(ExpectedRegion(PatternRaster(37, 5), 37, 5, 3, 20, 1, 6), r.raster);
  EXPECT_EQ(1, bitmapExtension);
}

TEST(BitmapRegion, EmptyOrOversizedRegionsFailAndFreeTheBitmap) {
  TempDir dir;
  const std::string path = dir.Write("r.pbm", P4File(37, 5));
  struct Case { const char *name; int xmin, xmax, ymin, ymax; };
  // An xmax of -1 stands for the last column, 36, which is less than 40. Columns 0 to INT_MAX
  // would be 2147483648 wide, and 65536 x 65536 pixels are 2 to the power 32; neither fits an int.
  const Case cases[] = {
      {"x1 < x0", 9, 3, 0, 1},
      {"y1 < y0", 0, 3, 4, 2},
      {"negative xmax past a large xmin", 40, -1, 0, 1},
      {"wider than an int", 0, INT_MAX, 0, 0},
      {"more pixels than an int", 0, 65535, 0, 65535},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const BitmapResult r = Read(path, c.xmin, c.xmax, c.ymin, c.ymax);
    EXPECT_EQ(0, r.ok);
    EXPECT_NE(std::string::npos, r.error.find("bitmap subregion")) << r.error;
    EXPECT_NE(std::string::npos, r.error.find(path)) << r.error;
  }
}

}  // namespace
