// write_image_test.cpp -- WriteImage: the choice by name, the PGM bytes, TIFF round trips and every refusal.
#include <gtest/gtest.h>

#include <pairreg/picfile.h>

#include <tiffio.h>

#include <string>

#include "image_fixtures.h"
#include "temp_dir.h"

namespace {

using picfile_test::PatternImage;
using picfile_test::ReadWhole;

// Runs WriteImage through one helper that folds its return value and message buffer into a single
// string, "ok" or the error text, so a test compares one value. The refusal tests match whole
// messages; the success tests read the file back, as raw bytes or through ReadWhole and libtiff's
// tag queries. Files go into a TempDir local to the test, and the pixels come from PatternImage,
// which some tests call again with the same size to get the expected bytes. Any return value other
// than 1 counts as a refusal.
std::string Write(const std::string &path, const std::string &pixels, int width,
                  int height, int compression) {
  char error[4096] = "";
  const int ok = WriteImage(path.c_str(),
                            reinterpret_cast<const unsigned char *>(pixels.data()),
                            width, height, compression, error);
  return ok == 1 ? "ok" : error;
}

TEST(WriteImage, NamesItRefuses) {
  pairreg_test::TempDir dir;
  const std::string pixels = PatternImage(4, 3);
  struct Case { std::string name; int compression; std::string message; };
  const std::string base = dir.File("scan");
  // Length is judged before the extension: ".tif" has four characters, one below the shortest
  // accepted name, and gets the length message. The compression value is refused for TIFF names
  // only, since the PGM test below passes 7 and succeeds.
  const Case cases[] = {
      {"", 0, "Image filename is too short: \n"},
      {"a.ti", 0, "Image filename is too short: a.ti\n"},
      {".tif", 0, "Image filename is too short: .tif\n"},
      {base + ".PGM", 0, "Unrecognized file extension for image file " + base + ".PGM\n"},
      {base + ".jpg", 0, "Unrecognized file extension for image file " + base + ".jpg\n"},
      {base, 0, "Unrecognized file extension for image file " + base + "\n"},
      {base + ".tif", 2, "Unsupported compression method: 2\n"},
      {base + ".tif", -1, "Unsupported compression method: -1\n"},
      {dir.File("missing/scan.pgm"), 0,
       "Could not open file " + dir.File("missing/scan.pgm") + " for writing\n"},
      {dir.File("missing/scan.tif"), 0,
       "Could not open file " + dir.File("missing/scan.tif") + " for writing\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name + " compression " + std::to_string(c.compression));
    // The 4 x 3 size matches the buffer, which leaves the name or the compression value as the
    // sole reason to refuse.
    EXPECT_EQ(c.message, Write(c.name, pixels, 4, 3, c.compression));
  }
}

TEST(WriteImage, SizesThatDoNotFitAnIntAreRefusedBeforeCreating) {
  pairreg_test::TempDir dir;
  const std::string path = dir.File("huge.pgm");
  // 65536 x 65536 is 2^32 pixels, past the largest 32-bit int, 2147483647. No pixels are supplied,
  // so the refusal has to come before any are read.
  EXPECT_EQ("Image " + path + " has an unsupported size (65536 x 65536 pixels)\n",
            Write(path, "", 65536, 65536, 0));
  EXPECT_EQ("Image " + path + " has an unsupported size (-1 x 5 pixels)\n",
            Write(path, "", -1, 5, 0));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteImage, PgmIsHeaderThenPixels) {
  pairreg_test::TempDir dir;
  const std::string pixels = PatternImage(640, 480);
  const std::string path = dir.File("out.pgm");
  // The PGM branch does not look at the compression value.
  ASSERT_EQ("ok", Write(path, pixels, 640, 480, 7));
  const std::string bytes = dir.Read(path);
  // The header takes 3 + 8 + 4 = 15 bytes and 640 x 480 pixels take 307200 at one byte each. This
  // is an ASSERT because substr(15) throws on a shorter file.
  ASSERT_EQ(15u + 307200u, bytes.size());
  EXPECT_EQ("P5\n640 480\n255\n", bytes.substr(0, 15));
  EXPECT_EQ(pixels, bytes.substr(15));
}

TEST(WriteImage, RoundTripsThroughReadImage) {
  pairreg_test::TempDir dir;
  // A tiffCompression of -1 marks a file that is not a TIFF and skips the tag checks.
  struct Case { const char *name; int compression; int tiffCompression; };
  const Case cases[] = {
      {"plain.pgm", 0, -1},
      {"plain.tif", 0, COMPRESSION_NONE},
      {"deflate.tif", 1, COMPRESSION_ADOBE_DEFLATE},
      {"upper.TIFF", 1, COMPRESSION_ADOBE_DEFLATE},
  };
  // Unequal sides, so that swapped width and height would show.
  const int width = 131, height = 77;
  const std::string pixels = PatternImage(width, height);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    ASSERT_EQ("ok", Write(path, pixels, width, height, c.compression));
    // Deflate with the horizontal predictor must not difference the caller's rows.
    ASSERT_EQ(PatternImage(width, height), pixels);
    const auto result = ReadWhole(path);
    ASSERT_EQ(1, result.ok) << result.error;
    EXPECT_EQ(width, result.width);
    EXPECT_EQ(height, result.height);
    EXPECT_EQ(pixels, result.pixels);
    if (c.tiffCompression < 0) continue;
    TIFF *tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, tiff);
    // TIFFGetField is variadic and stores these tags as 16-bit values through the pointers, so the
    // variables must be exactly uint16_t.
    uint16_t compression = 0, predictor = 0, photometric = 0, orientation = 0;
    EXPECT_EQ(1, TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression));
    EXPECT_EQ(c.tiffCompression, compression);
    EXPECT_EQ(1, TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric));
    EXPECT_EQ(PHOTOMETRIC_MINISBLACK, photometric);
    EXPECT_EQ(1, TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation));
    EXPECT_EQ(ORIENTATION_TOPLEFT, orientation);
    // libtiff knows the predictor tag only for codecs that use one, so the result counts only in
    // the deflate cases.
    const int hasPredictor = TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
    if (c.compression == 1) {
      EXPECT_EQ(1, hasPredictor);
      EXPECT_EQ(PREDICTOR_HORIZONTAL, predictor);
    }
    TIFFClose(tiff);
  }
}

TEST(WriteImage, ShortestTiffNameIsFiveCharacters) {
  pairreg_test::TempDir dir;
  const std::filesystem::path saved = std::filesystem::current_path();
  // A five-character name leaves no room for a folder, so the test moves into the temporary one
  // and uses a relative name.
  std::filesystem::current_path(dir.path());
  EXPECT_EQ("ok", Write("a.tif", PatternImage(3, 2), 3, 2, 0));
  const auto result = ReadWhole("a.tif");
  // The working directory belongs to the whole process. It is restored after the relative read,
  // and before the folder is cleaned up; the checks above do not return early, so this line is
  // reached even if the write fails.
  std::filesystem::current_path(saved);
  EXPECT_EQ(1, result.ok) << result.error;
  EXPECT_EQ(PatternImage(3, 2), result.pixels);
}

TEST(WriteImage, FullDeviceIsAWriteFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  pairreg_test::TempDir dir;
  const std::string pixels = PatternImage(300, 200);
  struct Case { const char *name; const char *before, *after; };
  const Case cases[] = {
      {"full.pgm", "Could not write to file ", "\n"},
      // libtiff writes its header as it opens, so a full device shows there.
      {"full.tif", "Could not open file ", " for writing\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    // The link gives the device a name with the extension WriteImage chooses by, while writes to
    // it fail for lack of space.
    std::filesystem::create_symlink("/dev/full", path);
    EXPECT_EQ(c.before + path + c.after, Write(path, pixels, 300, 200, 0));
  }
}

}  // namespace
