// volume_tiff_test.cpp -- WriteVolumeTiff and WriteSectionTiff read back with libtiff page by page; failures leave no file.
#include <gtest/gtest.h>
#include <pairreg/stackrender.h>
#include <tiffio.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "folder_listing.h"
#include "temp_dir.h"

namespace {

using pairreg::GrayImage;
using pairreg_test::Listing;
using pairreg_test::TempDir;

// Width and height differ so that swapping them shows up, and the page count is what the
// description's "slices=4" is checked against.
constexpr int kWidth = 70, kHeight = 50, kPages = 4;

// The pattern depends on x, y and z, so a page out of place or a shifted row changes the bytes.
// Pixel (2, 3) of page 1 is 14 + 39 + 61 + 6 = 120; successive pages differ by 61 modulo 256
// everywhere.
GrayImage Page(int z, int width = kWidth, int height = kHeight) {
  GrayImage page{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      page.pixels.push_back(static_cast<unsigned char>((x * 7 + y * 13 + z * 61 + x * y) % 256));
  return page;
}

// The zeros matter: TIFFGetField leaves its arguments alone when a tag is absent, so a page
// without the tag reads as 0.
struct TiffPage {
  GrayImage image;
  uint32_t subfileType = 0;
  uint16_t pageNumber = 0, pageCount = 0, compression = 0;
};

// A file that cannot be opened leaves `pages` empty, which the tests catch by asserting the page
// count before they index it.
struct ReadBack {
  bool big = false;
  std::string description;
  std::vector<TiffPage> pages;
};

// Reads the directory the handle currently stands on and does not advance it; ReadTiff does that.
// A row that fails to decode returns an empty page, so the caller's pixel comparison fails.
TiffPage ReadPage(TIFF *tiff) {
  TiffPage page;
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &page.subfileType);
  // This one tag yields two 16-bit values, the page's number and the total, and libtiff writes
  // through both pointers, so their types must match exactly.
  TIFFGetField(tiff, TIFFTAG_PAGENUMBER, &page.pageNumber, &page.pageCount);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &page.compression);
  page.image = GrayImage{static_cast<int>(width), static_cast<int>(height), {}};
  page.image.pixels.resize(static_cast<std::size_t>(width) * height);
  // Rows are packed with no padding, one byte per pixel, so row y starts at y * width.
  for (uint32_t y = 0; y < height; ++y)
    if (TIFFReadScanline(tiff, page.image.pixels.data() + y * width, y, 0) < 0) return {};
  return page;
}

ReadBack ReadTiff(const std::string &path) {
  ReadBack file;
  TIFF *tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return file;
  file.big = TIFFIsBigTIFF(tiff);
  // The string belongs to libtiff and is valid only while the file is open, so it is copied before
  // TIFFClose.
  char *description = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description)) file.description = description;
  // TIFFOpen has already loaded the first directory, so each page is read before moving on;
  // TIFFReadDirectory returns 0 after the last.
  do file.pages.push_back(ReadPage(tiff));
  while (TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return file;
}

TEST(VolumeTiff, ReadsBackPageByPageAsAMarkedStack) {
  TempDir dir;
  const std::string path = dir.File("volume.tif");
  std::vector<int> asked;
  const std::string why =
      pairreg::WriteVolumeTiff(path, kWidth, kHeight, kPages, [&](int z, GrayImage *out) {
        // Recording each request shows that the writer asks for every page once, in ascending z.
        asked.push_back(z);
        *out = Page(z);
        return std::string();
      });
  ASSERT_EQ("", why);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), asked);
  const ReadBack file = ReadTiff(path);
  EXPECT_TRUE(file.big);
  EXPECT_NE(std::string::npos, file.description.find("slices=4")) << file.description;
  ASSERT_EQ(static_cast<std::size_t>(kPages), file.pages.size());
  for (int z = 0; z < kPages; ++z) {
    SCOPED_TRACE(z);
    const TiffPage &page = file.pages[z];
    EXPECT_EQ(Page(z).pixels, page.image.pixels);
    EXPECT_EQ(static_cast<uint32_t>(FILETYPE_PAGE), page.subfileType);
    // Page numbers count from 0, while the count beside them is the total.
    EXPECT_EQ(z, page.pageNumber);
    EXPECT_EQ(kPages, page.pageCount);
    EXPECT_EQ(COMPRESSION_ADOBE_DEFLATE, page.compression);
  }
  // The volume must be the only entry, so no temporary file may remain next to it.
  EXPECT_EQ(std::set<std::string>{"volume.tif"}, Listing(dir));
}

TEST(VolumeTiff, FailureLeavesNoFileAndSaysWhy) {
  struct Case {
    const char *name;
    std::string path;  // in the test's folder
    pairreg::PageSource source;
    std::string says;
    bool exact;
  };
  // The page is filled in even when the source reports failure, so only the returned message can
  // stop the writer. k is captured by value because the lambda outlives this call.
  const auto failingAt = [](int k) {
    return [k](int z, GrayImage *out) {
      *out = Page(z);
      return z == k ? "section " + std::to_string(z) + ".tif: cannot be read" : std::string();
    };
  };
  const auto fine = [](int z, GrayImage *out) {
    *out = Page(z);
    return std::string();
  };
  const Case cases[] = {
      {"source fails on the first page", "v.tif", failingAt(0), "section 0.tif: cannot be read",
       true},
      {"source fails on the last page", "v.tif", failingAt(kPages - 1),
       "section 3.tif: cannot be read", true},
      {"page of another size", "v.tif",
       [](int z, GrayImage *out) {
         *out = Page(z, z == 2 ? kWidth - 1 : kWidth);
         // The source claims success here, so the writer itself has to notice that page 2 is one
         // column short.
         return std::string();
       },
       "page 2 is 69 x 50, not 70 x 50", false},
      {"folder missing", "none/v.tif", fine, "none/v.tif", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File(c.path);
    const std::string why = pairreg::WriteVolumeTiff(path, kWidth, kHeight, kPages, c.source);
    // A source's message must come back unchanged; the writer's own messages must name the output
    // path as well.
    if (c.exact) {
      EXPECT_EQ(c.says, why);
    }
    EXPECT_NE(std::string::npos, why.find(c.says)) << why;
    if (!c.exact) {
      EXPECT_NE(std::string::npos, why.find(path)) << why;
    }
    EXPECT_EQ(std::string::npos, why.find('\n')) << why;
    EXPECT_TRUE(Listing(dir).empty());
  }
}

// Writes a volume of noise with files limited to 4 KiB, as a full disk
// would stop it, prints the message and ends the process with the result.
[[noreturn]] void WriteUnderFileSizeLimit(const std::string &path) {
  // SIGXFSZ would by default kill the process at the limit. Ignored, it lets the write fail with
  // EFBIG, whose text is the "File too large" the test looks for.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::string why = pairreg::WriteVolumeTiff(path, 200, 200, 3, [](int, GrayImage *out) {
    *out = GrayImage{200, 200, std::vector<unsigned char>(200 * 200)};
    // Noise hardly compresses, so a page of 40000 bytes runs past the 4096-byte limit and the
    // failure comes at page 0. A flat page could deflate to less than the limit.
    uint32_t state = 2463534242u;  // xorshift32
    for (unsigned char &pixel : out->pixels) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      pixel = static_cast<unsigned char>(state >> 24);
    }
    return std::string();
  });
  // EXPECT_EXIT matches its pattern against the child's stderr, so the message has to go there.
  std::fputs((why + "\n").c_str(), stderr);
  // The status is turned round: 0 means the write failed as it should, 1 that it went through.
  std::exit(why.empty() ? 1 : 0);
}

// In a child process, so that the limit binds nothing else.
TEST(VolumeTiff, DiskFillingUpHalfwayLeavesNoFile) {
  TempDir dir;
  const std::string path = dir.File("volume.tif");
  EXPECT_EXIT(WriteUnderFileSizeLimit(path), ::testing::ExitedWithCode(0),
              "volume\\.tif: cannot write page 0.*File too large");
  EXPECT_TRUE(Listing(dir).empty());
}

TEST(SectionTiff, OneImageReadsBackAsAnUnmarkedClassicTiff) {
  TempDir dir;
  const std::string path = dir.File("section.tif");
  // A size unlike the volume's pages, with both sides odd.
  const GrayImage image = Page(5, 301, 97);
  ASSERT_EQ("", pairreg::WriteSectionTiff(path, image));
  const ReadBack file = ReadTiff(path);
  EXPECT_FALSE(file.big);
  ASSERT_EQ(1u, file.pages.size());
  EXPECT_EQ(image.pixels, file.pages[0].image.pixels);
  // The volume's pages carry FILETYPE_PAGE; a lone section must not be marked as part of a series.
  EXPECT_EQ(0u, file.pages[0].subfileType);
  const std::string why = pairreg::WriteSectionTiff(dir.File("none/s.tif"), image);
  EXPECT_NE(std::string::npos, why.find(dir.File("none/s.tif"))) << why;
}

}  // namespace
