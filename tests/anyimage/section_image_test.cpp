// section_image_test.cpp -- every format and depth reaches the same 8 bits; 8-bit files pass
// unchanged; deep files are stretched robustly.
#include <gtest/gtest.h>
#include <pairreg/anyimage.h>
#include <pairreg/picfile.h>

#include <cstdlib>
#include <functional>

#include "image_fixtures.h"
#include "section_fixtures.h"
#include "temp_dir.h"

namespace {

using anyimage_test::Samples;
using anyimage_test::TiffLayout;

// What one read gave: the image and the report mean something only when why is empty.
struct Read {
  std::string why;
  pairreg::GrayImage image;
  pairreg::ImageReadReport report;
};

// The defaults ask for the automatic stretch at full size. The caller checks why, so a test can
// stop with the reader's own message.
Read ReadWith(const std::string &path, pairreg::GrayRange range = {}, int scale = 0) {
  Read read;
  pairreg::ImageReadOptions options;
  options.range = range;
  options.scale = scale;
  read.why = pairreg::ReadSectionImage(path, options, &read.image, &read.report);
  return read;
}

// Gives the samples as the reader should return them; the cast keeps the low byte, so it suits
// only values up to 255.
std::vector<unsigned char> AsBytes(const Samples &s) {
  return std::vector<unsigned char>(s.values.begin(), s.values.end());
}

// The file's name is not what tells the format: every name below is wrong.
struct DeepCase {
  const char *name;
  int channels;
  int bits;
  std::function<bool(const std::string &, const Samples &)> write;
};

// 257 v over the full range, and 256 v + 18 (whose two bytes differ, so
// that byte order shows) over [18, 65298], both map back to v exactly.
struct DeepValues {
  // The range is chosen so that 255 steps of the factor span it: 257 * 255 = 65535, and 256 * 255
  // = 65280 = 65298 - 18. For v = 100 the second pair stores 25618, and (25618 - 18) * 255 / 65280
  // = 100.
  uint32_t factor, offset;
  pairreg::GrayRange range;
};
const DeepValues kDeepValues[] = {{257, 0, {true, 0, 65535}}, {256, 18, {true, 18, 65298}}};

// Crosses each container, layout and channel count with both sets of deep values. They all must
// end in the same 8-bit pixels, so a fault in one decoder shows as a difference from v8.
TEST(SectionImage, Every16BitFormatOf257TimesV8WithFullRangeGivesV8Exactly) {
  const Samples v8 = anyimage_test::Pattern8(70, 67);
  const std::vector<DeepCase> cases = {
      {"striped.png", 1, 16, [](auto &p, auto &s) { return WriteTiff(p, s, TiffLayout{}); }},
      {"tiled.pgm", 1, 16,
       [](auto &p, auto &s) {
         // Tiles of 16 overhang both sides, as 70 = 4 * 16 + 6 and 67 = 4 * 16 + 3, so the padding
         // of the edge tiles must be cut off.
         return WriteTiff(
             p, s, TiffLayout{16, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 16});
       }},
      {"big-deflate-tiled.jpg", 1, 16,
       [](auto &p, auto &s) {
         // The last field asks for a BigTIFF, here with deflated tiles of 32.
         return WriteTiff(p, s,
                          TiffLayout{16, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK,
                                     COMPRESSION_ADOBE_DEFLATE, 32, true});
       }},
      {"big-striped.tif", 1, 16,
       [](auto &p, auto &s) {
         // A tile side of 0 means strips; this is the BigTIFF case with LZW.
         return WriteTiff(
             p, s,
             TiffLayout{16, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0, true});
       }},
      {"rgb.tif", 3, 16,
       [](auto &p, auto &s) {
         return WriteTiff(p, s, TiffLayout{16, SAMPLEFORMAT_UINT, PHOTOMETRIC_RGB});
       }},
      {"gray.tif", 1, 16, [](auto &p, auto &s) { return WritePng(p, s, 16, PNG_COLOR_TYPE_GRAY); }},
      {"rgb.pgm", 3, 16, [](auto &p, auto &s) { return WritePng(p, s, 16, PNG_COLOR_TYPE_RGB); }},
      {"rgba.png", 4, 16,
       [](auto &p, auto &s) { return WritePng(p, s, 16, PNG_COLOR_TYPE_RGB_ALPHA); }},
      {"deep.png", 1, 16,
       [](auto &p, auto &s) {
         // PGM bytes under a .png name: a reader that trusted the extension would hand them to the
         // wrong decoder.
         std::FILE *f = std::fopen(p.c_str(), "wb");
         const std::string bytes = anyimage_test::PgmBytes(s, 65535);
         return f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
                std::fclose(f) == 0;
       }},
  };
  pairreg_test::TempDir dir;
  for (const DeepCase &c : cases) {
    for (const DeepValues &deep : kDeepValues) {
      SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(deep.factor) + " v + " +
                   std::to_string(deep.offset));
      // Alpha is noise that must be ignored.
      Samples file = anyimage_test::Spread(v8, c.channels, deep.factor, deep.offset);
      if (c.channels == 4) {
        // Alpha is every fourth value, starting at index 3. The noise stays within 16 bits, and
        // any of it that leaked into the gray would break the exact comparison below.
        for (std::size_t i = 3; i < file.values.size(); i += 4) file.values[i] = (i * 31) % 65536;
      }
      const std::string path = dir.File(c.name);
      ASSERT_TRUE(c.write(path, file));
      // The explicit range is what makes the result exact; the automatic stretch would take its
      // ends from the percentiles of the samples.
      const Read read = ReadWith(path, deep.range);
      ASSERT_EQ(read.why, "");
      EXPECT_EQ(read.image.width, 70);
      EXPECT_EQ(read.image.height, 67);
      EXPECT_EQ(read.image.pixels, AsBytes(v8));
      EXPECT_EQ(read.report.bits, c.bits);
      EXPECT_EQ(read.report.channels, c.channels);
    }
  }
}

// What picfile's ReadImage gives for a file of this name, or the failure line.
std::vector<unsigned char> PicfileRead(const std::string &path) {
  unsigned char *block = nullptr;
  int width = 0, height = 0;
  char error[4096] = "";
  // ReadImage returns zero on failure and leaves its reason in error. The failure is recorded here
  // and an empty vector returned, so the caller's comparison fails as well.
  if (!ReadImage(path.c_str(), &block, &width, &height, -1, -1, -1, -1, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  // The pixels are copied out before the block is released; the block comes from malloc and
  // belongs to the caller.
  std::vector<unsigned char> pixels(block, block + static_cast<std::size_t>(width) * height);
  std::free(block);
  return pixels;
}

// The reference is picfile's own result and not v8, because JPEG loses detail and a white-is-zero
// TIFF stores its values inverted.
TEST(SectionImage, EightBitFilesPassUnchangedAsPicfileReadsThem) {
  pairreg_test::TempDir dir;
  const Samples v8 = anyimage_test::Pattern8(80, 65);
  const std::string pgm = dir.Write("plain.pgm", anyimage_test::PgmBytes(v8, 255));
  const std::string striped = dir.File("striped.tif"), white = dir.File("white.tif");
  ASSERT_TRUE(WriteTiff(striped, v8, TiffLayout{8}));
  ASSERT_TRUE(WriteTiff(white, v8, TiffLayout{8, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISWHITE}));
  const std::string jpeg = dir.File("section.jpg");
  const std::vector<unsigned char> bytes = AsBytes(v8);
  ASSERT_TRUE(picfile_test::MakeJpeg(jpeg, 80, 65, 1, std::string(bytes.begin(), bytes.end())));
  for (const std::string &path : {pgm, striped, white, jpeg}) {
    SCOPED_TRACE(path);
    const Read read = ReadWith(path);
    ASSERT_EQ(read.why, "");
    EXPECT_EQ(read.image.pixels, PicfileRead(path));
    EXPECT_EQ(read.report.bits, 8);
  }
  // For the plain PGM the pixels must also equal the samples themselves, so the two readers cannot
  // merely agree on a wrong answer.
  EXPECT_EQ(ReadWith(pgm).image.pixels, bytes);
  const std::string png = dir.File("gray.png");
  ASSERT_TRUE(WritePng(png, v8, 8, PNG_COLOR_TYPE_GRAY));
  EXPECT_EQ(ReadWith(png).image.pixels, bytes);
}

TEST(SectionImage, ColourBecomesGrayWithIntegerWeights) {
  pairreg_test::TempDir dir;
  Samples rgb{64, 64, 3, {}};
  std::vector<unsigned char> expected;
  for (int i = 0; i < 64 * 64; ++i) {
    // The channels change at different speeds, so a swap of two of them alters the result.
    const uint32_t r = i % 256, g = (i * 5) % 256, b = (i * 11) % 256;
    rgb.values.insert(rgb.values.end(), {r, g, b});
    // The weights add up to 256, so a pixel with r = g = b = v keeps its value: (256 v + 128) >> 8
    // = v. The 128 rounds to the nearest level. For i = 1 the channels are 1, 5 and 11, which
    // gives 1274 >> 8 = 4.
    expected.push_back(static_cast<unsigned char>((77 * r + 150 * g + 29 * b + 128) >> 8));
  }
  const std::string png = dir.File("rgb.png"), tif = dir.File("rgb.tif");
  ASSERT_TRUE(WritePng(png, rgb, 8, PNG_COLOR_TYPE_RGB));
  ASSERT_TRUE(WriteTiff(tif, rgb, TiffLayout{8, SAMPLEFORMAT_UINT, PHOTOMETRIC_RGB}));
  EXPECT_EQ(ReadWith(png).image.pixels, expected);
  EXPECT_EQ(ReadWith(tif).image.pixels, expected);

  // A palette of four colours, each pixel an index.
  const std::vector<png_color> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 200}};
  // The indices 0 to 3 must be looked up in the palette; taken as gray values they would give an
  // almost black image.
  const Samples indices =
      anyimage_test::Gray(64, 64, [](int x, int y) { return static_cast<uint32_t>((x + y) % 4); });
  const std::string indexed = dir.File("palette.png");
  ASSERT_TRUE(WritePng(indexed, indices, 8, PNG_COLOR_TYPE_PALETTE, palette));
  const Read read = ReadWith(indexed);
  ASSERT_EQ(read.why, "");
  // Full red gives (77 * 255 + 128) >> 8 = 77 and full green (150 * 255 + 128) >> 8 = 149; the
  // last entry comes to 9698 >> 8 = 37.
  const unsigned char grays[4] = {0, 77, 149, (77 * 10 + 150 * 20 + 29 * 200 + 128) >> 8};
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(read.image.pixels[i], grays[indices.values[i]]) << i;
}

// 10000 pixels: 5 dead at 0, 5 hot at 60000, and the rest at 1000, 2000
// and 3000. The percentiles (ranks 9 and 9990) are 1000 and 3000.
TEST(SectionImage, DeepDataStretchBetweenThe01And999thPercentiles) {
  struct Case {
    const char *name;
    std::vector<std::pair<uint32_t, int>> histogram;  // value, count
    double low, high;
    std::vector<std::pair<uint32_t, unsigned char>> expected;
  };
  // In the first case 2000 lies halfway from 1000 to 3000, and 127.5 rounds up to 128. In the
  // second both ranks fall among the 9990 pixels of 5000, which would leave a range without width,
  // so the ends become 0 and 10000 and 5000 again lands on 128.
  const std::vector<Case> cases = {
      {"outliers cut",
       {{0, 5}, {1000, 4990}, {2000, 10}, {3000, 4990}, {60000, 5}},
       1000,
       3000,
       {{0, 0}, {1000, 0}, {2000, 128}, {3000, 255}, {60000, 255}}},
      {"equal percentiles fall back to min and max",
       {{0, 5}, {5000, 9990}, {10000, 5}},
       0,
       10000,
       {{0, 0}, {5000, 128}, {10000, 255}}},
  };
  pairreg_test::TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Samples s{100, 100, 1, {}};
    for (auto [value, count] : c.histogram) s.values.insert(s.values.end(), count, value);
    // Spread the values over the image so that no strip holds one value.
    for (std::size_t i = 0; i < s.values.size(); ++i)
      std::swap(s.values[i], s.values[(i * 7919) % s.values.size()]);
    const std::string path = dir.File("deep.tif");
    ASSERT_TRUE(WriteTiff(path, s, TiffLayout{}));
    const Read read = ReadWith(path);
    ASSERT_EQ(read.why, "");
    EXPECT_EQ(read.report.low, c.low);
    EXPECT_EQ(read.report.high, c.high);
    // Each pixel is judged by the value it had in the file, so the shuffle above needs no undoing.
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      for (auto [value, out] : c.expected) {
        if (s.values[i] == value) {
          ASSERT_EQ(read.image.pixels[i], out) << value;
        }
      }
    }
  }
}

// Also checks that an explicit range replaces the percentiles, since the report must return the
// very limits that were given.
TEST(SectionImage, RangeMapsDeepDataLinearlyAndClampsAndLeavesEightBitsAlone) {
  pairreg_test::TempDir dir;
  // Pixel x of each row holds the value x, so the first 256 pixels cover the whole ramp.
  const Samples ramp =
      anyimage_test::Gray(256, 64, [](int x, int) { return static_cast<uint32_t>(x); });
  // All values are below 256, yet the declared maximum of 65535 makes the samples 16-bit. Depth
  // follows the header and not the values.
  const std::string deep = dir.Write("ramp16.pgm", anyimage_test::PgmBytes(ramp, 65535));
  const Read read = ReadWith(deep, {true, 100, 151});
  ASSERT_EQ(read.why, "");
  for (int x = 0; x < 256; ++x) {
    // The range is 51 wide, so each step is worth exactly 255 / 51 = 5 levels and no rounding
    // enters. 120 maps to 100, while values below 100 clamp to 0 and those above 151 to 255.
    const double exact = std::clamp((x - 100) * 5.0, 0.0, 255.0);
    ASSERT_EQ(read.image.pixels[x], static_cast<unsigned char>(exact)) << x;
  }
  EXPECT_EQ(read.report.low, 100);
  EXPECT_EQ(read.report.high, 151);

  // A pair of a deep image and an 8-bit reference shares one range.
  const std::string bytes = dir.Write("ramp8.pgm", anyimage_test::PgmBytes(ramp, 255));
  // The same range on the 8-bit file must change nothing: pixel 100 stays 100 and does not become
  // 0.
  const Read eight = ReadWith(bytes, {true, 100, 151});
  ASSERT_EQ(eight.why, "");
  for (int x = 0; x < 256; ++x) ASSERT_EQ(eight.image.pixels[x], x);
}

// Tissue of values 1000 to 2999 with a share of pixels at one extreme: a
// saturation level at the top, or a floor of black background.
Samples TissueWith(uint32_t spikeValue, int spikeEvery) {
  // Every spikeEvery-th pixel, counted along the rows from the first, gets the spike value; the
  // others vary between 1000 and 2999.
  return anyimage_test::Gray(128, 128, [=](int x, int y) {
    if ((y * 128 + x) % spikeEvery == 0) return spikeValue;
    return static_cast<uint32_t>(1000 + (x * 37 + y * 91 + x * y) % 2000);
  });
}

TEST(SectionImage, ASpikeAtTheTopOrBottomDoesNotFlattenTheTissue) {
  struct Case {
    const char *name;
    Samples samples;
    const char *spike;  // in the warning; "" for none
  };
  // Of 16384 pixels, every 100th makes 164, or 1.00 %, and every third makes 5462, or 33.34 %.
  // Both are above the 0.1 % that the percentiles cut off. If the stretch ended at 65535, the
  // tissue would be left with about 2000 / 64535 * 255, or 8 levels. In plain.tif the step exceeds
  // the pixel count, so just pixel 0 is set, to a value within the tissue's range.
  const Case cases[] = {
      {"saturated.tif", TissueWith(65535, 100), "1.00 % of the pixels sit at 65535;"},
      {"floor.tif", TissueWith(0, 3), "33.34 % of the pixels sit at 0;"},
      {"plain.tif", TissueWith(1500, 100000), ""},
  };
  pairreg_test::TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(anyimage_test::WriteTiff(path, c.samples, TiffLayout{}));
    const Read read = ReadWith(path);
    ASSERT_EQ("", read.why);
    // Marks each gray level that occurs, so that the sum below counts distinct levels and not
    // pixels.
    int levels[256] = {};
    for (unsigned char v : read.image.pixels) levels[v] = 1;
    int distinct = 0;
    for (int used : levels) distinct += used;
    // Well-spread tissue fills most of the 256 levels; a stretch that took in the spike would fall
    // far short of this.
    EXPECT_GT(distinct, 200);
    // Without a spike there must be no warning at all, and the checks on its text are skipped.
    if (c.spike[0] == '\0') {
      EXPECT_EQ("", read.report.warning);
      continue;
    }
    // Position 0 means that the warning opens with the path, followed by the share and the value
    // of the spike.
    EXPECT_EQ(0u, read.report.warning.find(path + ": " + c.spike)) << read.report.warning;
    EXPECT_NE(std::string::npos, read.report.warning.find("give --range LO HI"));
    EXPECT_EQ(std::string::npos, read.report.warning.find('\n'));
  }
}

}  // namespace
