// refusal_test.cpp -- files and options the reader refuses, each in one line that names the file.
#include <gtest/gtest.h>
#include <pairreg/anyimage.h>

#include <functional>

#include "section_fixtures.h"
#include "temp_dir.h"

namespace {

using anyimage_test::Samples;
using anyimage_test::TiffLayout;

// One refused file: write creates it at the given path, and the read with these options must fail
// with a line that starts with the path and then the expected text.
struct Refusal {
  const char *name;
  std::function<bool(const std::string &)> write;
  pairreg::ImageReadOptions options;
  std::string expected;  // after "<path>"
};

bool Tiff(const std::string &path, const Samples &s, const TiffLayout &layout) {
  return anyimage_test::WriteTiff(path, s, layout);
}

// Takes the length from the string, so bytes of zero inside it reach the file.
bool Bytes(const std::string &path, const std::string &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  return f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
         std::fclose(f) == 0;
}

// The values reach 63 * 300 + 63 = 18963 and so need 16 bits. The sides are the smallest a section
// may have, so a case built on kDeep is not refused for its size.
const Samples kDeep =
    anyimage_test::Gray(64, 64, [](int x, int y) { return static_cast<uint32_t>(x * 300 + y); });

TEST(SectionImageRefusal, EachInOneLineNamingTheFile) {
  const pairreg::ImageReadOptions plain;
  pairreg::ImageReadOptions scaled, badRange, equalRange, negativeScale;
  scaled.scale = 1;
  // One range is reversed and the other has no width; a stretch over the second would divide by
  // zero.
  badRange.range = {true, 10, 5};
  equalRange.range = {true, 7, 7};
  negativeScale.scale = -1;
  // Some rows rest on their byte counts. The header in empty.tif is given its length of 8 because
  // its zeros would otherwise end the string. In short.pgm a row takes 64 * 2 = 128 bytes, so 5000
  // bytes less the header hold 38 whole rows, 0 to 37, and part of row 38. The writer for
  // missing.tif creates nothing and returns true, so that the check on writing still passes.
  const std::vector<Refusal> cases = {
      {"float.tif",
       [](auto &p) {
         return Tiff(p, kDeep, TiffLayout{32, SAMPLEFORMAT_IEEEFP});
       },
       plain, ": 32-bit floating-point samples are not supported; convert the image to 16-bit"},
      {"signed.tif",
       [](auto &p) {
         return Tiff(p, kDeep, TiffLayout{16, SAMPLEFORMAT_INT});
       },
       plain, ": signed 16-bit samples are not supported; convert the image to unsigned 16-bit"},
      {"int32.tif", [](auto &p) { return Tiff(p, kDeep, TiffLayout{32}); }, plain,
       ": 32-bit samples are not supported; only 8- and 16-bit images are read"},
      {"five.tif",
       [](auto &p) { return Tiff(p, anyimage_test::Spread(kDeep, 5, 1), TiffLayout{16}); }, plain,
       ": 5 samples per pixel are not supported; at most 4 (gray, gray and alpha, RGB, RGBA)"},
      {"empty.tif", [](auto &p) { return Bytes(p, std::string("II*\0\0\0\0\0", 8)); }, plain,
       ": cannot read the TIFF"},
      {"small.tif",
       [](auto &p) {
         // One pixel short of the minimum in width alone; the height is fine.
         return Tiff(p, anyimage_test::Gray(63, 80, [](int x, int) { return x; }), TiffLayout{});
       },
       plain, ": it is 63 x 80 pixels; each side must be from 64 to 65536"},
      {"small.pgm",
       [](auto &p) {
         // Large enough at full size, but halved to 50 x 64. The height of 127 rounds up to 64 and
         // passes, so the width alone causes the refusal.
         return Bytes(p, anyimage_test::PgmBytes(anyimage_test::Pattern8(100, 127), 255));
       },
       scaled, ": at --scale 1 it is 50 x 64 pixels; each side must be at least 64"},
      {"flat.tif",
       [](auto &p) {
         // A constant image has no contrast to stretch and nothing to match; the message quotes
         // the value.
         return Tiff(p, anyimage_test::Gray(64, 64, [](int, int) { return 4242; }), TiffLayout{});
       },
       plain, ": every pixel has the same value (4242); nothing to register"},
      {"range.pgm", [](auto &p) { return Bytes(p, anyimage_test::PgmBytes(kDeep, 65535)); },
       badRange, ": --range 10 5 must have its low end below its high end"},
      {"equal-range.pgm", [](auto &p) { return Bytes(p, anyimage_test::PgmBytes(kDeep, 65535)); },
       equalRange, ": --range 7 7 must have its low end below its high end"},
      {"scale.pgm", [](auto &p) { return Bytes(p, anyimage_test::PgmBytes(kDeep, 65535)); },
       negativeScale, ": --scale -1 must be 0 or more"},
      {"garbage.tif", [](auto &p) { return Bytes(p, "this is no image at all"); }, plain,
       ": not an image this reader knows (TIFF, BigTIFF, PNG, binary PGM or JPEG)"},
      {"short.pgm",
       [](auto &p) { return Bytes(p, anyimage_test::PgmBytes(kDeep, 65535).substr(0, 5000)); },
       plain, ": the PGM ends before row 38 of 64 is complete"},
      {"missing.tif", [](auto &) { return true; }, plain,
       ": cannot open: No such file or directory"},
  };
  pairreg_test::TempDir dir;
  for (const Refusal &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(c.write(path));
    pairreg::GrayImage image;
    // A mark that no case would produce, so that any write to the output before the refusal shows.
    image.width = 7;
    // The result is compared only as far as the expected text reaches, and separately checked for
    // line breaks, since a library's reason may follow.
    const std::string why = pairreg::ReadSectionImage(path, c.options, &image);
    // An empty TIFF's line goes on with libtiff's reason.
    EXPECT_EQ(why.substr(0, path.size() + c.expected.size()), path + c.expected);
    EXPECT_EQ(why.find('\n'), std::string::npos);
    EXPECT_EQ(image.width, 7) << "the output must be left untouched";
    EXPECT_TRUE(image.pixels.empty());
  }
}

}  // namespace
