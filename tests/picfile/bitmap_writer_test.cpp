// bitmap_writer_test.cpp -- WriteBitmap: name rules, exact bytes, refusals, write failures and round trips.
#include <gtest/gtest.h>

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

// Gives an empty string on success and the message otherwise, so one comparison checks both.
// Callers that must see the returned value itself pass ok.
std::string Write(const std::string &name, const std::string &raster, int width,
                  int height, int *ok = nullptr) {
  char error[4096] = "";
  const int result = WriteBitmap(
      name.c_str(), reinterpret_cast<const unsigned char *>(raster.data()), width,
      height, 0, error);
  if (ok != nullptr) *ok = result;
  return result == 1 ? "" : error;
}

TEST(WriteBitmap, NameRules) {
  struct Case { const char *name; const char *written; bool gzip; };
  // A dot counts only in the last path component: "dir.old/mask" still gets ".pbm". The case of a
  // given extension is kept in the file name.
  const Case cases[] = {
      {"mask", "mask.pbm", false},
      {"dir.old/mask", "dir.old/mask.pbm", false},
      {"m.pbm", "m.pbm", false},
      {"m.PbM", "m.PbM", false},
      {"m.pbm.gz", "m.pbm.gz", true},
      {"m.PBM.GZ", "m.PBM.GZ", true},
      {"dir.old/m.pbm.gz", "dir.old/m.pbm.gz", true},
  };
  TempDir dir;
  std::filesystem::create_directory(dir.File("dir.old"));
  const std::string raster = PatternRaster(10, 2);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ("", Write(dir.File(c.name), raster, 10, 2));
    const std::string bytes = dir.Read(dir.File(c.written));
    if (c.gzip) {
      ASSERT_GE(bytes.size(), 2u);
      // 1f 8b is the gzip signature, so plain bytes stored under a gzip name would fail here.
      EXPECT_EQ("\x1f\x8b", bytes.substr(0, 2));
      EXPECT_EQ(P4File(10, 2), pbm_fixture::ReadGzip(dir.File(c.written)));
    } else {
      // The whole file is compared: 8 header bytes and 4 raster bytes, with nothing after them.
      EXPECT_EQ("P4\n10 2\n" + raster, bytes);
    }
  }
}

TEST(WriteBitmap, BareExtensionNames) {
  // ".pbm" is at least 4 characters and ends in ".pbm"; ".pbm.gz" is not
  // longer than 7 and ends in neither.
  TempDir dir;
  // With a directory in front, ".pbm.gz" would be longer than 7 characters and would be accepted,
  // so the names are used from inside the directory.
  pbm_fixture::InDirectory inside(dir.path());
  EXPECT_EQ("", Write(".pbm", PatternRaster(10, 2), 10, 2));
  EXPECT_EQ(P4File(10, 2), dir.Read(".pbm"));
  EXPECT_EQ("Unrecognized file extension for bitmap file .pbm.gz\n",
            Write(".pbm.gz", PatternRaster(10, 2), 10, 2));
  EXPECT_FALSE(std::filesystem::exists(dir.File(".pbm.gz")));
}

TEST(WriteBitmap, RefusedNamesWriteNothing) {
  TempDir dir;
  const std::string raster = PatternRaster(10, 2);
  struct Case { std::string name; std::string message; };
  const std::string txt = dir.File("mask.txt"), gz = dir.File("mask.gz");
  const std::string dotted = dir.File("a.b");
  // ".gz" alone is not enough, and "a.b" already has an extension, so it is refused instead of
  // becoming "a.b.pbm".
  const Case cases[] = {
      {"", "Bitmap filename is too short: \n"},
      {txt, "Unrecognized file extension for bitmap file " + txt + "\n"},
      {gz, "Unrecognized file extension for bitmap file " + gz + "\n"},
      {dotted, "Unrecognized file extension for bitmap file " + dotted + "\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.message, Write(c.name, raster, 10, 2));
  }
  // Checked once after all cases: a file created before any of the refusals would still be here.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WriteBitmap, NamesThatDoNotFitTheBufferAreRefused) {
  // 4091 characters and ".pbm" fill the 4096-character output buffer.
  const std::string base = "/nonexistent/" + std::string(4091 - 13, 'w');
  int ok = -1;
  // Fits: the name is built and the file then cannot be created.
  EXPECT_EQ(0u, Write(base, "xx", 10, 1, &ok).find("Could not open file /nonexistent/www"));
  EXPECT_EQ(0, ok);
  // Each name overflows in its own way: one character too many once ".pbm" is added, a plain name
  // that is too long as given (4105), and a gzip name of 5007.
  const std::string tooLong[] = {base + "w", base + std::string(10, 'w') + ".pbm",
                                 std::string(5000, 'w') + ".pbm.gz"};
  for (const std::string &name : tooLong) {
    SCOPED_TRACE(name.size());
    const std::string error = Write(name, "xx", 10, 1, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(0u, error.find("Bitmap filename is too long: ")) << error;
    // The message has to be cut, since the name alone is nearly as long as the error buffer or
    // longer.
    EXPECT_LT(error.size(), 4096u);
  }
}

TEST(WriteBitmap, HostileSizesAndMissingBitmapWriteNothing) {
  TempDir dir;
  const std::string path = dir.File("h.pbm");
  struct Case { const char *name; int width, height; };
  // A width of 2147483647 takes 268435456 bytes per row, and 9 rows make 2415919104, more than
  // INT_MAX. Only two raster bytes are passed, so each refusal must come before the raster is
  // read.
  const Case cases[] = {
      {"negative width", -1, 2}, {"negative height", 10, -2},
      {"raster past INT_MAX", 2147483647, 9}, {"two-byte rows, height INT_MAX", 9, 2147483647},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0u, Write(path, "xx", c.width, c.height).find("Bitmap " + path + " has an unsupported size ("));
  }
  char error[4096] = "";
  // Called directly because the helper takes a string and cannot pass a null raster.
  EXPECT_EQ(0, WriteBitmap(path.c_str(), nullptr, 10, 2, 0, error));
  EXPECT_EQ("No bitmap given for bitmap file " + path + "\n", std::string(error));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WriteBitmap, UncreatableFiles) {
  TempDir dir;
  // The directory "no" is never made, so neither file can be created. The plain writer reports the
  // failed open, the gzip writer its general write message.
  const std::string plain = dir.File("no/such.pbm"), gzip = dir.File("no/such.pbm.gz");
  EXPECT_EQ("Could not open file " + plain + " for writing\n", Write(plain, "xxxx", 10, 2));
  EXPECT_EQ("Could not write to file " + gzip + "\n", Write(gzip, "xxxx", 10, 2));
}

TEST(WriteBitmap, FullDeviceFailsWithWriteMessage) {
  // /dev/full opens normally but refuses every write. Platforms without it skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  for (const char *name : {"full.pbm", "full.pbm.gz"}) {
    SCOPED_TRACE(name);
    // The link gives the device a name with an accepted extension. So few bytes can wait in an
    // output buffer, in which case the failure shows only when the buffer is flushed or the file
    // closed.
    std::filesystem::create_symlink("/dev/full", dir.File(name));
    EXPECT_EQ("Could not write to file " + dir.File(name) + "\n",
              Write(dir.File(name), PatternRaster(10, 2), 10, 2));
  }
}

TEST(BitmapRoundTrip, WriteThenReadGivesTheSameBits) {
  struct Case { const char *name; int width, height; };
  // 333 columns take 42 bytes per row with 3 padding bits, 64 columns leave none, and the last two
  // cases have no pixels at all yet must still be written and read back.
  const Case cases[] = {
      {"r1.pbm", 10, 2}, {"r2.pbm.gz", 10, 2}, {"r3.pbm", 1, 1}, {"r4.pbm.gz", 333, 77},
      {"r5.pbm", 64, 3}, {"r6.pbm.gz", 0, 0}, {"r7.pbm", 5, 0},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string raster = PatternRaster(c.width, c.height);
    ASSERT_EQ("", Write(dir.File(c.name), raster, c.width, c.height));
    Block block;
    int width = -1, height = -1;
    char error[4096] = "";
    ASSERT_EQ(1, ReadBitmap(dir.File(c.name).c_str(), &block.data, &width, &height,
                            -1, -1, -1, -1, error)) << error;
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
    // Reading the whole bitmap copies whole bytes, so padding bits can be compared along with the
    // pixels.
    EXPECT_EQ(raster, block.Bytes(raster.size()));
  }
}

TEST(BitmapRoundTrip, BasenameWrittenAsPbmIsFoundAgain) {
  TempDir dir;
  ASSERT_EQ("", Write(dir.File("mask"), PatternRaster(10, 2), 10, 2));
  // From 1 the search tries "mask.pbm.gz" first. Ending at 0 proves that it went on to the plain
  // file, the only one written.
  bitmapExtension = 1;
  int width = 0, height = 0;
  char error[4096] = "";
  ASSERT_EQ(1, ReadBitmapSize(dir.File("mask").c_str(), &width, &height, error)) << error;
  EXPECT_EQ(10, width);
  EXPECT_EQ(0, bitmapExtension);
}

}  // namespace
