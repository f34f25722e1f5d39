// hostile_size_test.cpp -- small files whose headers declare far more pixels than they hold, refused before the pixels are allocated.
#include <gtest/gtest.h>
#include <pairreg/anyimage.h>

#include <functional>
#include <string>

#include "hostile_files.h"
#include "image_fixtures.h"
#include "memory_limit.h"
#include "temp_dir.h"

namespace {

// Far below the gigabytes that the declared sizes take.
constexpr long long kMemoryCap = 256ll << 20;

// The three helpers share one signature so that the case table can hold them as plain function
// pointers. Each drops its pixels and returns the reader's line, which is empty on success.
std::string SectionLine(const std::string &path) {
  pairreg::GrayImage image;
  return pairreg::ReadSectionImage(path, pairreg::ImageReadOptions{}, &image);
}

// Takes the two cases whose sides lie outside the 64 to 65536 that a section must keep to, so that
// other limits are reached.
std::string GrayLine(const std::string &path) {
  pairreg::GrayImage image;
  return pairreg::ReadGrayImage(path, pairreg::ImageReadOptions{}, &image);
}

// The section size passed here equals what big.pbm declares, so a mismatch of sizes cannot be what
// refuses the mask.
std::string MaskLine(const std::string &path) {
  std::vector<unsigned char> mask;
  return pairreg::ReadSectionMask(path, "section.tif", 65536, 65536, 0, &mask);
}

TEST(SectionImageHostileSize, DeclaredPixelsTheFileCannotHoldAreRefusedWithoutAllocatingThem) {
  pairreg_test::TempDir dir;
  picfile_test::TiffSpec deflate;
  deflate.width = deflate.height = deflate.rowsPerStrip = 64;
  deflate.compression = COMPRESSION_ADOBE_DEFLATE;
  ASSERT_TRUE(picfile_test::MakeTiff(dir.File("honest.tif"), deflate,
                                     picfile_test::PatternImage(64, 64)));
  ASSERT_TRUE(picfile_test::MakeJpeg(dir.File("honest.jpg"), 64, 64, 1,
                                     picfile_test::PatternImage(64, 64)));
  struct Case {
    const char *name;
    std::string bytes;
    std::string (*read)(const std::string &);
    std::string expected;  // with the path where "%s" stands
  };
  // Each body is far too short for its header. In big.pgm 65000 bytes fall short of the 65536 that
  // row 0 alone needs, and a row of big.pbm takes 65536 / 8 = 8192 bytes where 100 follow. The
  // height of tall.tif, 4294967181, would wrap to -115 in a 32-bit int.
  const Case cases[] = {
      {"big.pgm", "P5\n65536 65536\n255\n" + std::string(65000, 'a'), SectionLine,
       "%s: the PGM ends before row 0 of 65536 is complete"},
      {"big.tif", pairreg_test::WithTiffSide(dir.Read("honest.tif"), 60000), SectionLine,
       "%s: the TIFF declares 60000 x 60000 pixels, more than its image data can decode to"},
      {"big.png", pairreg_test::InterlacedPngDeclaring(65536), SectionLine,
       "%s: the PNG declares 65536 x 65536 pixels, more than its "},
      {"big.jpg", pairreg_test::WithJpegSize(dir.Read("honest.jpg"), 65500, 65500), SectionLine,
       "%s: Image %s has an unsupported size (65500 x 65500 pixels)"},
      {"big.pbm", "P4\n65536 65536\n" + std::string(100, '\x55'), MaskLine,
       "%s: Image file %s apparently truncated."},
      // Images of any size still need rows, and sides that fit an int.
      {"no-rows.pgm", "P5\n2000000000 0\n255\n", GrayLine,
       "%s: holds an empty image (2000000000 x 0 pixels)"},
      {"tall.tif", pairreg_test::TiffDirectory(64, 4294967181u, 0xffffffffu), GrayLine,
       "%s: declares 64 x 4294967181 pixels; a side of more than 2147483647 is not read"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.bytes);
    std::string expected = c.expected;
    // Some lines name the path twice, as for big.jpg and big.pbm, so the replacement repeats until
    // no placeholder is left.
    for (std::size_t at; (at = expected.find("%s")) != std::string::npos;) expected.replace(at, 2, path);
    // At one byte a pixel, 65536 x 65536 takes 4 GiB, sixteen times the cap.
    const std::string line =
        pairreg_test::RunWithMemoryCap(kMemoryCap, [&] { return c.read(path); });
    // Only the start is compared, because the expected text for big.png stops in mid-sentence; a
    // failure prints the whole line.
    EXPECT_EQ(expected, line.substr(0, expected.size())) << line;
    EXPECT_EQ(std::string::npos, line.find('\n')) << line;
  }
}

}  // namespace
