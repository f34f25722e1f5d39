// deep_render_test.cpp -- 16-bit pages: a 16-bit section rendered with its own values, and volumes and single TIFFs of 16 bits read back with libtiff.
#include <gtest/gtest.h>
#include <pairreg/stackrender.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "deep_pgm.h"
#include "temp_dir.h"

namespace {

using pairreg::GrayPage;
using pairreg_test::TempDir;

// A kLevel of 4 puts the map's nodes 1 << 4 = 16 section pixels apart.
constexpr int kWidth = 96, kHeight = 80, kLevel = 4;
constexpr int kShiftX = 11, kShiftY = 6;
// The frame is 107 x 86, the section plus the shift, so the shifted section ends flush with the
// right and bottom edges. Only the left 11 columns and the top 6 rows lie outside it.
constexpr int kFrameWidth = kWidth + kShiftX, kFrameHeight = kHeight + kShiftY;

// Values 40 apart at most across the section: an 8-bit stretch would keep
// barely a fifth of them.
uint16_t Value(int x, int y) { return static_cast<uint16_t>(30000 + x + 2 * ((x * y) % 97) / 3); }

// A map of a whole-pixel shift, so that every render pixel sits on one
// section pixel's centre.
std::vector<MapElement> ShiftNodes(int columns, int rows) {
  // Node positions are counted in node spacings, so the shift is 11 / 16 = 0.6875 across and 6 /
  // 16 = 0.375 down. A float holds both exactly, and no rounding moves a render pixel off its
  // section pixel.
  const float spacing = 1 << kLevel;
  std::vector<MapElement> nodes;
  // Nodes go row by row, the column index running fastest.
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i)
      nodes.push_back({i + kShiftX / spacing, j + kShiftY / spacing, 1.0f});
  return nodes;
}

class DeepRender : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint16_t> values;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) values.push_back(Value(x, y));
    // A fatal failure in SetUp makes gtest skip the test body, so no test renders a section that
    // was not written.
    ASSERT_TRUE(pairreg_test::WriteDeepPgm(path_, kWidth, kHeight, values));
  }

  GrayPage Render(int bits) {
    // The grid holds a pointer into nodes_, which lives as long as the fixture and so outlasts the
    // call.
    const MapGrid map{nodes_.data(), kLevel, columns_, rows_, 0, 0};
    GrayPage page;
    const std::string why = pairreg::RenderSectionPage(path_, {bits, {}, 0}, map, kFrameWidth,
                                                       kFrameHeight, &page);
    // ASSERT needs a function returning void, so a failure is only recorded here and the tests
    // check the page's size before they index it.
    EXPECT_EQ("", why);
    return page;
  }

  // Members are initialised in the order declared: path_ needs dir_, and nodes_ needs columns_ and
  // rows_, so keep this order.
  TempDir dir_;
  std::string path_ = dir_.File("deep.pgm");
  // 8 columns and 7 rows: their last nodes stand at 7 * 16 = 112 and 6 * 16 = 96, beyond the
  // section's 96 x 80 pixels.
  const int columns_ = kWidth / 16 + 2, rows_ = kHeight / 16 + 2;
  std::vector<MapElement> nodes_ = ShiftNodes(columns_, rows_);
};

TEST_F(DeepRender, SixteenBitPageHoldsTheSectionsOwnValuesWhereTheMapPutsThem) {
  const GrayPage page = Render(16);
  ASSERT_EQ(16, page.bits);
  ASSERT_EQ(kFrameWidth, page.width);
  ASSERT_EQ(kFrameHeight, page.height);
  // Must hold before the loop below, which indexes pixels16 directly.
  ASSERT_EQ(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, page.pixels16.size());
  EXPECT_TRUE(page.pixels8.empty());
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const int sx = x - kShiftX, sy = y - kShiftY;
      // Upper bounds need no check: the largest sx is 106 - 11 = 95 and the largest sy 85 - 6 =
      // 79, both the section's last. Frame pixel (11, 6) shows section pixel (0, 0), and (10, 6)
      // is outside and must be 0.
      const bool inside = sx >= 0 && sy >= 0;
      ASSERT_EQ(inside ? Value(sx, sy) : 0, page.pixels16[y * kFrameWidth + x]) << x << ", " << y;
    }
}

TEST_F(DeepRender, EightBitPageIsRenderSectionsStretch) {
  const MapGrid map{nodes_.data(), kLevel, columns_, rows_, 0, 0};
  pairreg::GrayImage stretched;
  ASSERT_EQ("", pairreg::RenderSection(path_, {}, map, kFrameWidth, kFrameHeight, 0, &stretched));
  const GrayPage page = Render(8);
  EXPECT_EQ(8, page.bits);
  // Both paths get the same map and frame size, so the bytes must agree exactly.
  EXPECT_EQ(stretched.pixels, page.pixels8);
  EXPECT_TRUE(page.pixels16.empty());
}

struct Read16 {
  uint16_t bits = 0;
  bool big = false;
  std::string description;
  std::vector<std::vector<uint16_t>> pages;
};

Read16 ReadBack(const std::string &path) {
  Read16 file;
  TIFF *tiff = TIFFOpen(path.c_str(), "r");
  // A file that does not open gives no pages and 0 bits, which the callers' checks report.
  if (tiff == nullptr) return file;
  file.big = TIFFIsBigTIFF(tiff);
  char *description = nullptr;
  // The string belongs to libtiff, so it is copied before TIFFClose.
  if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description)) file.description = description;
  // TIFFOpen has already read the first directory, hence the test at the end of the loop.
  do {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // Overwritten on each page, so the last page's depth is what remains.
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &file.bits);
    std::vector<uint16_t> page(static_cast<std::size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
      if (TIFFReadScanline(tiff, page.data() + y * width, y, 0) < 0) page.clear();
    file.pages.push_back(page);
  } while (TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return file;
}

GrayPage DeepPage(int z) {
  GrayPage page{kWidth, kHeight, 16, {}, {}};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      page.pixels16.push_back(static_cast<uint16_t>(Value(x, y) + 9000 * z));
  return page;
}

TEST(DeepVolume, PagesOfSixteenBitsReadBackValueForValue) {
  TempDir dir;
  const std::string volume = dir.File("volume.tif"), single = dir.File("single.tif");
  ASSERT_EQ("", pairreg::WriteVolumeTiff(volume, kWidth, kHeight, 16, 3, [](int z, GrayPage *out) {
              *out = DeepPage(z);
              return std::string();
            }));
  const Read16 file = ReadBack(volume);
  EXPECT_TRUE(file.big);
  EXPECT_EQ(16, file.bits);
  EXPECT_NE(std::string::npos, file.description.find("images=3\nslices=3\n")) << file.description;
  // Fatal, since the next line indexes three pages.
  ASSERT_EQ(3u, file.pages.size());
  for (int z = 0; z < 3; ++z) EXPECT_EQ(DeepPage(z).pixels16, file.pages[z]) << z;
  ASSERT_EQ("", pairreg::WriteSectionTiff(single, DeepPage(2)));
  const Read16 lone = ReadBack(single);
  EXPECT_EQ(16, lone.bits);
  ASSERT_EQ(1u, lone.pages.size());
  EXPECT_EQ(DeepPage(2).pixels16, lone.pages[0]);
}

TEST(DeepVolume, APageOfAnotherDepthIsRefusedAndLeavesNoFile) {
  TempDir dir;
  const std::string volume = dir.File("volume.tif");
  const std::string why =
      pairreg::WriteVolumeTiff(volume, kWidth, kHeight, 16, 3, [](int z, GrayPage *out) {
        *out = DeepPage(z);
        // The narrow page has the right width, height and pixel count, so its depth alone can
        // cause the refusal. Page 0 was good, so the failure comes with the volume already begun.
        const std::vector<unsigned char> narrow(kWidth * kHeight);
        if (z == 1) *out = GrayPage{kWidth, kHeight, 8, narrow, {}};
        return std::string();
      });
  EXPECT_EQ(volume + ": page 1 has 8 bits, not 16 as the volume's pages", why);
  EXPECT_FALSE(std::filesystem::exists(volume));
  // A depth of 12 must be refused as well, although this source reports success.
  EXPECT_NE("", pairreg::WriteVolumeTiff(volume, kWidth, kHeight, 12, 3,
                                         [](int, GrayPage *) { return std::string(); }));
}

}  // namespace
