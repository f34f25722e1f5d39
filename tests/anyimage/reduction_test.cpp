// reduction_test.cpp -- reduction by 2^S is the block means, edge blocks included, for images and
// masks alike.
#include <gtest/gtest.h>
#include <pairreg/anyimage.h>

#include <functional>

#include "section_fixtures.h"
#include "temp_dir.h"

namespace {

using anyimage_test::Samples;
using anyimage_test::TiffLayout;

// The result of fclose counts as well, since buffered bytes may fail to reach the disk only then.
bool WriteBytes(const std::string &path, const std::string &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  return f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
         std::fclose(f) == 0;
}

struct ScaleCase {
  const char *name;
  // A factor of 257 repeats the byte v in both halves of a 16-bit sample, since 257 v = 256 v + v.
  uint32_t factor;  // 8-bit values times this in the file
  std::function<bool(const std::string &, const Samples &)> write;
};

// 8-bit values v, and deep files of 257 v read with the full range: both
// give the mean of v in each block (exact for blocks up to 16 x 16).
TEST(SectionReduction, ScaleGivesBlockMeansWithEdgeBlocksFor8And16Bits) {
  // Neither side divides by 2 or 4. At scale 2, 301 = 75 * 4 + 1 and 269 = 67 * 4 + 1, so the last
  // column and row of blocks are one pixel thick and their means must divide by the pixels really
  // there.
  const Samples v8 = anyimage_test::Pattern8(301, 269);
  const std::vector<ScaleCase> cases = {
      {"8-bit.pgm", 1,
       [](auto &p, auto &s) { return WriteBytes(p, anyimage_test::PgmBytes(s, 255)); }},
      {"8-bit-tiled.tif", 1,
       [](auto &p, auto &s) {
         // Tiles of 48 do not fit the width either: 301 = 6 * 48 + 13, so the last tile in each
         // row is mostly padding that must stay out of the means.
         return WriteTiff(
             p, s, TiffLayout{8, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 48});
       }},
      {"16-bit-tiled.tif", 257,
       [](auto &p, auto &s) {
         return WriteTiff(
             p, s, TiffLayout{16, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 48});
       }},
      {"16-bit-striped.tif", 257, [](auto &p, auto &s) { return WriteTiff(p, s, TiffLayout{}); }},
      {"16-bit.png", 257, [](auto &p, auto &s) { return WritePng(p, s, 16, PNG_COLOR_TYPE_GRAY); }},
  };
  pairreg_test::TempDir dir;
  for (const ScaleCase &c : cases) {
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(c.write(path, anyimage_test::Spread(v8, 1, c.factor)));
    for (int scale : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      pairreg::ImageReadOptions options;
      options.scale = scale;
      // Without a range a deep file is stretched between its own percentiles, and its pixels would
      // no longer come back as v. The 8-bit file needs none, as it is not stretched.
      if (c.factor != 1) options.range = {true, 0, 65535};
      pairreg::GrayImage image;
      pairreg::ImageReadReport report;
      ASSERT_EQ(pairreg::ReadSectionImage(path, options, &image, &report), "");
      // The reduced side rounds up so that a partial block still gets a pixel: at scale 2, (301 +
      // 3) >> 2 = 76 and (269 + 3) >> 2 = 68.
      EXPECT_EQ(image.width, (301 + (1 << scale) - 1) >> scale);
      EXPECT_EQ(image.height, (269 + (1 << scale) - 1) >> scale);
      EXPECT_EQ(image.pixels, anyimage_test::BlockMeans(v8, scale));
      // The report keeps the size in the file, whatever the scale.
      EXPECT_EQ(report.fileWidth, 301);
      EXPECT_EQ(report.fileHeight, 269);
    }
  }
}

// Unusable where the pattern is set: a PBM's black pixels, an image's zeros.
TEST(SectionReduction, MasksOfEveryKindReduceToTheShareOfUsablePixels) {
  // The pattern repeats every 5 pixels, out of step with blocks of 2 and 8, so the usable share
  // varies from block to block. The sides leave partial blocks too: at scale 3, 130 = 16 * 8 + 2
  // and 75 = 9 * 8 + 3.
  const Samples unusable = anyimage_test::Gray(
      130, 75, [](int x, int y) { return static_cast<uint32_t>((x * x + 3 * y) % 5 == 0); });
  const Samples usable =
      anyimage_test::Gray(130, 75, [&](int x, int y) { return unusable.At(x, y) ? 0u : 255u; });
  // Usable pixels run from 1 to 130 here. Each must count as fully usable, so a reader that
  // averaged the gray values themselves would fail.
  const Samples gray = anyimage_test::Gray(
      130, 75, [&](int x, int y) { return unusable.At(x, y) ? 0u : 1u + (x % 200); });
  pairreg_test::TempDir dir;
  const std::string pbm = dir.Write("mask.pbm", anyimage_test::PbmBytes(unusable));
  // A gzipped PBM under a name that tells nothing of its format.
  const std::string gz = dir.File("mask.dat");
  ASSERT_TRUE(anyimage_test::WriteGzip(gz, anyimage_test::PbmBytes(unusable)));
  const std::string pgm = dir.Write("mask.pgm", anyimage_test::PgmBytes(gray, 255));
  const std::string png = dir.File("mask.png");
  ASSERT_TRUE(WritePng(png, gray, 8, PNG_COLOR_TYPE_GRAY));
  for (const std::string &path : {pbm, gz, pgm, png}) {
    for (int scale : {0, 1, 3}) {
      SCOPED_TRACE(path + " at scale " + std::to_string(scale));
      std::vector<unsigned char> mask;
      ASSERT_EQ(pairreg::ReadSectionMask(path, "image.tif", 130, 75, scale, &mask), "");
      EXPECT_EQ(mask, anyimage_test::BlockMeans(usable, scale));
    }
  }
}

TEST(SectionReduction, MaskOfAnotherSizeIsRefusedNamingBoth) {
  pairreg_test::TempDir dir;
  const std::string pbm =
      dir.Write("mask.pbm",
                anyimage_test::PbmBytes(anyimage_test::Gray(100, 90, [](int, int) { return 0u; })));
  // Filled beforehand so that the last check can see that a refusal leaves the caller's mask as it
  // was.
  std::vector<unsigned char> mask(3, 9);
  EXPECT_EQ(pairreg::ReadSectionMask(pbm, "section.tif", 100, 91, 0, &mask),
            pbm + ": it is 100 x 90 pixels but section.tif is 100 x 91");
  EXPECT_EQ(mask, std::vector<unsigned char>(3, 9));
}

}  // namespace
