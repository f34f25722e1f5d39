// tiff_test.cpp -- the TIFF readers on files made with libtiff: accepted forms, inversion, strips, and every refusal.
#include <gtest/gtest.h>

#include <pairreg/picfile.h>

#include <tiffio.h>

#include <fstream>
#include <string>

#include "hostile_files.h"
#include "image_fixtures.h"
#include "temp_dir.h"

namespace {

using picfile_test::MakeTiff;
using picfile_test::PatternImage;
using picfile_test::ReadWith;
using picfile_test::SizeWith;
using picfile_test::TiffSpec;
using pairreg_test::TiffDirectory;

// Takes its argument by value, so the caller's pattern stays intact for writing and comparing. The
// complement of an 8-bit value v is 255 - v: 0x10 becomes 0xef. `~` works on an int, hence the
// cast back to one byte.
std::string Inverted(std::string pixels) {
  for (char &p : pixels) p = static_cast<char>(~p);
  return pixels;
}

TEST(TiffReader, MissingOrForeignFileFailsToOpen) {
  pairreg_test::TempDir dir;
  const std::string absent = dir.File("absent.tif");
  EXPECT_EQ("Could not open TIFF image: " + absent + "\n",
            ReadWith(ReadTiffImage, absent).error);
  EXPECT_EQ("Could not open TIFF image: " + absent + "\n",
            SizeWith(ReadTiffImageSize, absent).error);
  // This file exists and can be read, but it starts with a PGM header instead of a TIFF one. The
  // message is the same as for an absent file.
  const std::string foreign = dir.Write("foreign.tif", "P5\n1 1\n255\nx");
  EXPECT_EQ("Could not open TIFF image: " + foreign + "\n",
            ReadWith(ReadTiffImage, foreign).error);
}

TEST(TiffReader, AcceptedFormsReadBackTheirPixels) {
  pairreg_test::TempDir dir;
  struct Case { const char *name; TiffSpec spec; bool inverted; };
  TiffSpec plain;
  TiffSpec noSpp;
  // TIFF gives SamplesPerPixel a default of 1, so a file without the tag still holds one-byte
  // gray.
  noSpp.writeSamplesPerPixel = false;
  TiffSpec minIsWhite;
  minIsWhite.photometric = PHOTOMETRIC_MINISWHITE;
  TiffSpec rgbLabel;  // any interpretation but min-is-black is inverted
  rgbLabel.photometric = PHOTOMETRIC_SEPARATED;
  TiffSpec shortLastStrip;
  shortLastStrip.width = 7;
  shortLastStrip.height = 10;
  shortLastStrip.rowsPerStrip = 4;  // strips of 4, 4 and 2 rows
  TiffSpec deflate;
  deflate.compression = COMPRESSION_ADOBE_DEFLATE;
  // The 6 rows of the default image make two strips of 3, so the reader must place a second
  // decoded strip after the first.
  deflate.rowsPerStrip = 3;
  TiffSpec zstd = deflate;  // a codec without a bound: read a row at a time
  zstd.compression = COMPRESSION_ZSTD;
  // Copied from the zstd case, so inversion is also checked on the row-at-a-time path.
  TiffSpec zstdMinIsWhite = zstd;
  zstdMinIsWhite.photometric = PHOTOMETRIC_MINISWHITE;
  const Case cases[] = {
      {"min-is-black", plain, false},       {"no SamplesPerPixel tag", noSpp, false},
      {"min-is-white", minIsWhite, true},   {"other photometric", rgbLabel, true},
      {"short last strip", shortLastStrip, false}, {"deflate strips", deflate, false},
      {"zstd strips", zstd, false},         {"zstd min-is-white", zstdMinIsWhite, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".tif");
    const std::string pixels = PatternImage(c.spec.width, c.spec.height);
    ASSERT_TRUE(MakeTiff(path, c.spec, pixels));
    const auto result = ReadWith(ReadTiffImage, path);
    // A failed ASSERT leaves the whole test, not just this turn of the loop, so the cases after it
    // in the table are not run.
    ASSERT_EQ(1, result.ok) << result.error;
    EXPECT_EQ(c.spec.width, result.width);
    EXPECT_EQ(c.spec.height, result.height);
    EXPECT_EQ(c.inverted ? Inverted(pixels) : pixels, result.pixels);
    const auto size = SizeWith(ReadTiffImageSize, path);
    EXPECT_EQ(1, size.ok);
    EXPECT_EQ(c.spec.width, size.width);
    EXPECT_EQ(c.spec.height, size.height);
  }
}

TEST(TiffReader, StoredZeroOfMinIsWhiteReadsAs255) {
  pairreg_test::TempDir dir;
  TiffSpec spec;
  spec.width = 2;
  spec.height = 1;
  spec.photometric = PHOTOMETRIC_MINISWHITE;
  const std::string path = dir.File("white.tif");
  // The length is given because the first byte is zero: a string built from the bare literal would
  // end there and be empty.
  ASSERT_TRUE(MakeTiff(path, spec, std::string("\x00\x10", 2)));
  // The expected bytes are written out rather than taken from Inverted, so this check does not
  // lean on that helper: 0x00 reads as 0xff and 0x10 as 0xef.
  EXPECT_EQ(std::string("\xff\xef"), ReadWith(ReadTiffImage, path).pixels);
}

TEST(TiffReader, RefusesSampleFormatsOtherThanOneByteGray) {
  pairreg_test::TempDir dir;
  TiffSpec sixteen;
  sixteen.bitsPerSample = 16;
  TiffSpec threeSamples;
  // The bits per sample stay at their default, so the refusal below comes from the sample count.
  threeSamples.samplesPerPixel = 3;
  threeSamples.photometric = PHOTOMETRIC_RGB;
  const std::string wide = dir.File("sixteen.tif");
  const std::string rgb = dir.File("rgb.tif");
  // An 8 x 6 image at two bytes a sample takes 96 bytes; the three-sample one below takes 144.
  ASSERT_TRUE(MakeTiff(wide, sixteen, std::string(8 * 6 * 2, 'a')));
  ASSERT_TRUE(MakeTiff(rgb, threeSamples, std::string(8 * 6 * 3, 'a')));
  EXPECT_EQ("Either undefined or unsupported number of bits per sample (bps = 16) "
            "in tiff image " + wide + "\n",
            ReadWith(ReadTiffImage, wide).error);
  EXPECT_EQ("Unsupported number of samples per pixel (spp = 3) in tiff image " +
                rgb + "\n",
            ReadWith(ReadTiffImage, rgb).error);
  // The size reader looks at the dimensions only.
  EXPECT_EQ(1, SizeWith(ReadTiffImageSize, wide).ok);
}

TEST(TiffReader, MissingPhotometricIsRefused) {
  pairreg_test::TempDir dir;
  TiffSpec spec;
  spec.photometric = -1;
  const std::string path = dir.File("nophotometric.tif");
  ASSERT_TRUE(MakeTiff(path, spec, PatternImage(8, 6)));
  EXPECT_EQ("TIFF file " + path + " has an undefined photometric interpretation\n",
            ReadWith(ReadTiffImage, path).error);
}

// Overwrites the first bytes of strip `strip` with `bytes`.
void CorruptStrip(const std::string &path, int strip, const std::string &bytes) {
  TIFF *tiff = TIFFOpen(path.c_str(), "r");
  // ASSERT returns from this helper only; the calling test carries on and meets the failure as a
  // file left uncorrupted.
  ASSERT_NE(nullptr, tiff);
  uint64_t *offsets = nullptr;
  ASSERT_EQ(1, TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets));
  // The offset is copied out before the file is closed, because the array belongs to the TIFF
  // handle and goes with it.
  const uint64_t offset = offsets[strip];
  TIFFClose(tiff);
  // Opening for both in and out keeps the existing contents; out alone would empty the file.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(TiffReader, UndecodableStripNamesItsNumber) {
  pairreg_test::TempDir dir;
  TiffSpec spec;
  spec.compression = COMPRESSION_ADOBE_DEFLATE;
  spec.rowsPerStrip = 2;
  const std::string path = dir.File("broken.tif");
  ASSERT_TRUE(MakeTiff(path, spec, PatternImage(8, 6)));
  // Six rows in strips of 2 make strips 0, 1 and 2, so this hits the middle one. A byte of 0xff
  // cannot begin a zlib stream, so decoding fails at once, while strip 0 still decodes; the number
  // in the message must therefore be that of the failing strip.
  CorruptStrip(path, 1, std::string(8, '\xff'));
  EXPECT_EQ("Read error on input strip number 1 in TIFF file " + path + "\n",
            ReadWith(ReadTiffImage, path).error);
}


TEST(TiffReader, SizeProductsThatDoNotFitAnIntAreRefused) {
  pairreg_test::TempDir dir;
  // 65536 x 65536 is 2^32, above the largest int, 2147483647, and would wrap to 0 in 32 bits.
  const std::string huge = dir.Write("huge.tif", TiffDirectory(65536, 65536, 1));
  EXPECT_EQ("Image " + huge + " has an unsupported size (65536 x 65536 pixels)\n",
            ReadWith(ReadTiffImage, huge).error);
  // The size alone is still reported: both numbers fit an int.
  const auto size = SizeWith(ReadTiffImageSize, huge);
  EXPECT_EQ(1, size.ok) << size.error;
  EXPECT_EQ(65536, size.width);
  EXPECT_EQ(65536, size.height);
  // Here the width by itself is above 2147483647, so the size reader has to refuse as well, unlike
  // for the file before.
  const std::string wide = dir.Write("wide.tif", TiffDirectory(3000000000u, 1, 1));
  EXPECT_EQ("Image " + wide + " has an unsupported size (3000000000 x 1 pixels)\n",
            SizeWith(ReadTiffImageSize, wide).error);
  EXPECT_EQ("Image " + wide + " has an unsupported size (3000000000 x 1 pixels)\n",
            ReadWith(ReadTiffImage, wide).error);
  // 46000 x 46000 pixels fit an int, but two strips of 45999 rows do not.
  const std::string strips = dir.Write("strips.tif", TiffDirectory(46000, 46000, 45999));
  // A full strip is 46000 x 45999 = 2115954000 bytes, which still fits an int, but twice that does
  // not. The second strip holds just one row, yet the product counts it as full.
  EXPECT_EQ("TIFF file " + strips +
                " has an unsupported size (2 strips of 2115954000 bytes)\n",
            ReadWith(ReadTiffImage, strips).error);
}

TEST(TiffReader, LibtiffsWarningsAreNotPrinted) {
  pairreg_test::TempDir dir;
  const std::string path = dir.Write("unknown-tag.tif", TiffDirectory(1, 1, 1, true));
  // Capturing starts after the file is written and spans both readers, so whatever either prints
  // to stderr is caught; GetCapturedStderr ends it.
  testing::internal::CaptureStderr();
  const auto result = ReadWith(ReadTiffImage, path);
  const auto size = SizeWith(ReadTiffImageSize, path);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  // Silence is not enough: the file must also be read successfully in spite of the tag.
  EXPECT_EQ(1, result.ok) << result.error;
  EXPECT_EQ(1, size.ok) << size.error;
}

}  // namespace
