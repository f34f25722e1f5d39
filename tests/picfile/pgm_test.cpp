// pgm_test.cpp -- the binary PGM readers: header forms, truncation, wrong kinds and sizes that do not fit an int.
#include <gtest/gtest.h>

#include <pairreg/picfile.h>

#include <string>

#include "image_fixtures.h"
#include "temp_dir.h"

namespace {

using picfile_test::PatternImage;
using picfile_test::PgmBytes;
using picfile_test::ReadWith;
using picfile_test::SizeWith;

// Checks ReadPgmImage and ReadPgmImageSize on small files written byte by byte. Most tests give
// the same path to both readers, because they share their messages for a missing file and for a
// wrong kind. They part where the pixels matter: only the full reader can find the data too short
// or the pixel count too large. Every failure is compared as a complete line, including the path.
TEST(PgmReader, MissingFileFailsToOpen) {
  pairreg_test::TempDir dir;
  const std::string path = dir.File("absent.pgm");
  EXPECT_EQ("Could not open file " + path + " for reading\n",
            ReadWith(ReadPgmImage, path).error);
  EXPECT_EQ("Could not open file " + path + " for reading\n",
            SizeWith(ReadPgmImageSize, path).error);
}

TEST(PgmReader, RejectsWhatIsNotBinaryPgm) {
  pairreg_test::TempDir dir;
  struct Case { const char *name; std::string bytes; };
  // P6, P4 and P2 are valid Netpbm kinds, but not binary graymaps. A comment before the magic and
  // carriage returns after it are refused with the same line.
  const Case cases[] = {
      {"empty", ""},
      {"comment first", "# c\nP5\n2 2\n255\nabcd"},
      {"carriage returns", "P5\r\n2 2\r\n255\r\nabcd"},
      {"P6", "P6\n2 2\n255\n" + std::string(12, 'a')},
      {"P4", "P4\n8 2\n\x01\x02"},
      {"P2", "P2\n2 2\n255\n1 2 3 4\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("bad.pgm", c.bytes);
    const std::string message = "Image file " + path + " not binary pgm.\n";
    EXPECT_EQ(message, ReadWith(ReadPgmImage, path).error);
    EXPECT_EQ(message, SizeWith(ReadPgmImageSize, path).error);
  }
}

TEST(PgmReader, ReadsHeaderWithCommentAndIgnoresMaxval) {
  pairreg_test::TempDir dir;
  const std::string pixels = PatternImage(640, 480);
  const std::string path =
      dir.Write("scan.pgm", "P5\n# scanned\n640 480\n255\n" + pixels);
  const auto whole = ReadWith(ReadPgmImage, path);
  ASSERT_EQ(1, whole.ok) << whole.error;
  EXPECT_EQ(640, whole.width);
  EXPECT_EQ(480, whole.height);
  EXPECT_EQ(pixels, whole.pixels);
  const auto size = SizeWith(ReadPgmImageSize, path);
  EXPECT_EQ(1, size.ok);
  EXPECT_EQ(640, size.width);
  EXPECT_EQ(480, size.height);
  // Bytes are taken unscaled whatever the maximum gray value says.
  const std::string low = dir.Write("low.pgm", "P5 2 1 15\n\xff\x80");
  // Both bytes are above the stated maximum of 15 and still come back as they were stored.
  EXPECT_EQ(std::string("\xff\x80"), ReadWith(ReadPgmImage, low).pixels);
}

TEST(PgmReader, ShortDataIsTruncationExtraBytesAreIgnored) {
  pairreg_test::TempDir dir;
  const std::string pixels = PatternImage(5, 4);
  // A 5 x 4 image needs 20 bytes and this file has 19, so a single missing byte is enough to fail.
  const std::string shortFile = dir.Write("short.pgm", PgmBytes(5, 4, pixels.substr(0, 19)));
  EXPECT_EQ("Image file " + shortFile + " apparently truncated.\n",
            ReadWith(ReadPgmImage, shortFile).error);
  const std::string longFile = dir.Write("long.pgm", PgmBytes(5, 4, pixels + "extra"));
  const auto result = ReadWith(ReadPgmImage, longFile);
  ASSERT_EQ(1, result.ok) << result.error;
  EXPECT_EQ(pixels, result.pixels);
}

TEST(PgmReader, EmptyImageIsValid) {
  pairreg_test::TempDir dir;
  // With a width of 0 there are no pixel bytes to read, yet the height of 7 is still reported.
  const std::string path = dir.Write("empty.pgm", "P5\n0 7\n255\n");
  const auto result = ReadWith(ReadPgmImage, path);
  ASSERT_EQ(1, result.ok) << result.error;
  EXPECT_EQ(0, result.width);
  EXPECT_EQ(7, result.height);
}

TEST(PgmReader, PixelCountPastIntIsRefusedBeforeAllocating) {
  pairreg_test::TempDir dir;
  // 65536 x 65536 is 4294967296, beyond the largest int and exactly 0 if cut to 32 bits. The three
  // bytes of data would give the truncation message if the size were not refused first.
  const std::string path = dir.Write("huge.pgm", "P5\n65536 65536\n255\nabc");
  EXPECT_EQ("Image " + path + " has an unsupported size (65536 x 65536 pixels)\n",
            ReadWith(ReadPgmImage, path).error);
  // The size alone is still reported: both numbers fit an int.
  const auto size = SizeWith(ReadPgmImageSize, path);
  EXPECT_EQ(1, size.ok);
  EXPECT_EQ(65536, size.width);
}

}  // namespace
