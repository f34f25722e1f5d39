// hostile_size_test.cpp -- small files whose headers declare far more pixels than they hold, refused before the pixels are allocated.
#include <gtest/gtest.h>
#include <pairreg/picfile.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "hostile_files.h"
#include "image_fixtures.h"
#include "memory_limit.h"
#include "temp_dir.h"

namespace {

using picfile_test::MakeJpeg;
using picfile_test::MakeTiff;
using picfile_test::PatternImage;
using picfile_test::TiffSpec;

// Far below the 1.6 GB that 40000 x 40000 pixels take.
constexpr long long kMemoryCap = 256ll << 20;

// Adding 16 to the window bits of 15 makes zlib write a gzip wrapper. compressBound reckons with
// the smaller zlib wrapper, so 32 spare bytes leave room for the difference and a single deflate
// call with Z_FINISH can complete.
std::string Gzipped(const std::string &bytes) {
  uLongf size = compressBound(bytes.size()) + 32;
  std::string out(size, '\0');
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  stream.avail_in = bytes.size();
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = size;
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Folds the outcome into one string, "read" on success and otherwise the reader's message, so that
// a case can compare it directly. A file that is wrongly accepted thus shows up as "read".
std::string ImageLine(const std::string &path) {
  char error[4096] = "";
  unsigned char *image = nullptr;
  int width = 0, height = 0;
  if (ReadImage(path.c_str(), &image, &width, &height, -1, -1, -1, -1, error)) {
    std::free(image);
    return "read";
  }
  return error;
}

std::string BitmapLine(const std::string &path) {
  char error[4096] = "";
  unsigned char *bitmap = nullptr;
  int width = 0, height = 0;
  if (ReadBitmap(path.c_str(), &bitmap, &width, &height, -1, -1, -1, -1, error)) {
    std::free(bitmap);
    return "read";
  }
  return error;
}

// Gives an empty string when the file cannot be made, which the assertions before the table catch.
// Otherwise a case could fail for lack of a valid file to alter.
std::string HonestFile(const pairreg_test::TempDir &dir, const std::string &name,
                       const std::function<bool(const std::string &)> &make) {
  const std::string path = dir.File(name);
  return make(path) ? dir.Read(path) : std::string();
}

TEST(HostileSize, DeclaredPixelsTheFileCannotHoldAreRefusedWithoutAllocatingThem) {
  pairreg_test::TempDir dir;
  TiffSpec deflate;
  // With rowsPerStrip equal to the height, the whole image is a single strip, so the zstd case
  // fails at strip number 0.
  deflate.width = deflate.height = deflate.rowsPerStrip = 64;
  deflate.compression = COMPRESSION_ADOBE_DEFLATE;
  const std::string tiff = HonestFile(dir, "honest.tif", [&](const std::string &path) {
    return MakeTiff(path, deflate, PatternImage(64, 64));
  });
  TiffSpec zstd = deflate;
  zstd.compression = COMPRESSION_ZSTD;
  const std::string zstdTiff = HonestFile(dir, "honest-zstd.tif", [&](const std::string &path) {
    return MakeTiff(path, zstd, PatternImage(64, 64));
  });
  const std::string jpeg = HonestFile(dir, "honest.jpg", [](const std::string &path) {
    return MakeJpeg(path, 64, 64, 1, PatternImage(64, 64));
  });
  ASSERT_FALSE(tiff.empty());
  ASSERT_FALSE(zstdTiff.empty());
  ASSERT_FALSE(jpeg.empty());
  // A row of 60000 bits takes 7500 bytes, so the raster would need 450,000,000 bytes, above the
  // cap of 268,435,456, while the file holds 100.
  const std::string bitmap = "P4\n60000 60000\n" + std::string(100, '\x55');
  struct Case {
    const char *name;
    std::string bytes;
    // A plain function pointer, so ImageLine and BitmapLine can stand in the same table.
    std::string (*read)(const std::string &);
    std::string expected;  // with the path where "%s" stands
  };
  // The PGM claims 1,600,000,000 bytes and holds 65000. The TIFF and JPEG cases start from valid
  // 64 x 64 files and change only header fields, so the declared size or codec is what gets them
  // refused.
  const Case cases[] = {
      {"big.pgm", "P5\n40000 40000\n255\n" + std::string(65000, 'a'), ImageLine,
       "Image file %s apparently truncated.\n"},
      {"big.tif", pairreg_test::WithTiffSide(tiff, 40000), ImageLine,
       "TIFF file %s declares 40000 x 40000 pixels, more than its image data can decode to"},
      // A codec without a bound on its output decodes row by row.
      {"big-zstd.tif", pairreg_test::WithTiffSide(zstdTiff, 40000), ImageLine,
       "Read error on input strip number 0 in TIFF file %s\n"},
      // libtiff decodes nothing of a codec it does not know.
      {"unknown-codec.tif", pairreg_test::WithTiffTag(pairreg_test::WithTiffSide(tiff, 40000), 259, 65281),
       ImageLine,
       "TIFF file %s declares 40000 x 40000 pixels, more than its image data can decode to (at most 0 bytes)\n"},
      {"big.jpg", pairreg_test::WithJpegSize(jpeg, 40000, 40000), ImageLine,
       "JPEG file %s declares 40000 x 40000 pixels, more than its data can hold\n"},
      {"big.pbm", bitmap, BitmapLine, "Image file %s apparently truncated.\n"},
      {"big.pbm.gz", Gzipped(bitmap), BitmapLine, "Image file %s apparently truncated.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.bytes);
    std::string expected = c.expected;
    // Each expected text must contain "%s"; without it, replace would throw for a position out of
    // range.
    expected.replace(expected.find("%s"), 2, path);
    // Only the reading runs under the cap. A reader that allocated the declared pixels first would
    // run into it and not give the expected message.
    const std::string line =
        pairreg_test::RunWithMemoryCap(kMemoryCap, [&] { return c.read(path); });
    // Only the beginning is compared, because some expected texts stop before details such as the
    // number of bytes the data can decode to.
    EXPECT_EQ(expected, line.substr(0, expected.size())) << line;
  }
}

}  // namespace
