// volume_tiff_test.cpp -- WriteVolumeTiff and WriteSectionTiff read back with libtiff page by page, their voxel size told as ImageJ tells it; failures leave no file.
#include <gtest/gtest.h>
#include <pairreg/stackrender.h>
#include <tiffio.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "folder_listing.h"
#include "temp_dir.h"

namespace {

using pairreg::GrayImage;
using pairreg_test::Listing;
using pairreg_test::TempDir;

// Width and height differ, so that swapping them shows up.
constexpr int kWidth = 70, kHeight = 50, kPages = 4;

// Pages 0 to 3 are offset by 0, 61, 122 and 183 modulo 256, so any two differ at every pixel. The
// x * y term keeps rows from being mere shifted copies of each other.
GrayImage Page(int z, int width = kWidth, int height = kHeight) {
  GrayImage page{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      page.pixels.push_back(static_cast<unsigned char>((x * 7 + y * 13 + z * 61 + x * y) % 256));
  return page;
}

// The zeros stay where a tag is absent, because TIFFGetField then leaves its argument alone.
struct TiffPage {
  GrayImage image;
  uint32_t subfileType = 0;
  uint16_t pageNumber = 0, pageCount = 0, compression = 0;
  bool scaled = false;  // has resolution tags
  float xResolution = 0, yResolution = 0;
  uint16_t resolutionUnit = 0;
};

struct ReadBack {
  bool big = false;
  std::string description;
  std::vector<TiffPage> pages;
};

TiffPage ReadPage(TIFF *tiff) {
  TiffPage page;
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &page.subfileType);
  TIFFGetField(tiff, TIFFTAG_PAGENUMBER, &page.pageNumber, &page.pageCount);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &page.compression);
  // Both tags must be present to count; without the first, the second is not even read.
  page.scaled = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &page.xResolution) == 1 &&
                TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &page.yResolution) == 1;
  TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &page.resolutionUnit);
  page.image = GrayImage{static_cast<int>(width), static_cast<int>(height), {}};
  // One byte a pixel: this reader is for 8-bit gray pages only.
  page.image.pixels.resize(static_cast<std::size_t>(width) * height);
  // An unreadable row gives back an empty page, which cannot match the expected pixels.
  for (uint32_t y = 0; y < height; ++y)
    if (TIFFReadScanline(tiff, page.image.pixels.data() + y * width, y, 0) < 0) return {};
  return page;
}

ReadBack ReadTiff(const std::string &path) {
  ReadBack file;
  TIFF *tiff = TIFFOpen(path.c_str(), "r");
  // A file that does not open yields no pages, so callers check the page count before they index.
  if (tiff == nullptr) return file;
  file.big = TIFFIsBigTIFF(tiff);
  char *description = nullptr;
  // Copied while the file is open, as libtiff owns the string.
  if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description)) file.description = description;
  // The first directory is current as soon as the file is open, so a page is read before moving
  // on.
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
        // Records the calls, to show below that each page is requested once and in rising order.
        asked.push_back(z);
        *out = Page(z);
        return std::string();
      });
  ASSERT_EQ("", why);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), asked);
  const ReadBack file = ReadTiff(path);
  EXPECT_TRUE(file.big);
  EXPECT_NE(std::string::npos, file.description.find("slices=4")) << file.description;
  // Fatal, because the loop indexes kPages pages.
  ASSERT_EQ(static_cast<std::size_t>(kPages), file.pages.size());
  for (int z = 0; z < kPages; ++z) {
    SCOPED_TRACE(z);
    const TiffPage &page = file.pages[z];
    EXPECT_EQ(Page(z).pixels, page.image.pixels);
    EXPECT_EQ(static_cast<uint32_t>(FILETYPE_PAGE), page.subfileType);
    // Page numbers count from 0, while the page count is the whole stack's.
    EXPECT_EQ(z, page.pageNumber);
    EXPECT_EQ(kPages, page.pageCount);
    EXPECT_EQ(COMPRESSION_ADOBE_DEFLATE, page.compression);
  }
  // The listing must hold the volume alone, so a temporary file left beside it would fail here
  // too.
  EXPECT_EQ(std::set<std::string>{"volume.tif"}, Listing(dir));
}

TEST(VolumeTiff, FailureLeavesNoFileAndSaysWhy) {
  struct Case {
    const char *name;
    std::string path;  // in the test's folder
    pairreg::PageSource source;
    std::string says;
    // True when the message must be the source's own text and nothing more; false when the writer
    // words it and `says` is only a part.
    bool exact;
  };
  const auto failingAt = [](int k) {
    // k is captured by value, since the returned function outlives this call.
    return [k](int z, GrayImage *out) {
      *out = Page(z);
      // The page is filled even when the source fails, so the returned text is the only sign of
      // failure.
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
         // The source itself reports success here; the writer has to notice that page 2 is 70 - 1
         // = 69 wide, after accepting two good pages.
         return std::string();
       },
       "page 2 is 69 x 50, not 70 x 50", false},
      {"folder missing", "none/v.tif", fine, "none/v.tif", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that one case's leftovers cannot be blamed on another.
    TempDir dir;
    const std::string path = dir.File(c.path);
    const std::string why = pairreg::WriteVolumeTiff(path, kWidth, kHeight, kPages, c.source);
    if (c.exact) {
      EXPECT_EQ(c.says, why);
    }
    EXPECT_NE(std::string::npos, why.find(c.says)) << why;
    if (!c.exact) {
      // Messages the writer words itself must name the full path.
      EXPECT_NE(std::string::npos, why.find(path)) << why;
    }
    EXPECT_EQ(std::string::npos, why.find('\n')) << why;
    // For the missing folder this also shows that the writer does not create it.
    EXPECT_TRUE(Listing(dir).empty());
  }
}

// Writes a volume of noise with files limited to 4 KiB, as a full disk
// would stop it, prints the message and ends the process with the result.
[[noreturn]] void WriteUnderFileSizeLimit(const std::string &path) {
  // Going past the limit raises SIGXFSZ, which would end the process. Ignored, it lets the write
  // fail with an error that the writer can report.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  // Each page is 200 * 200 = 40000 bytes of noise, which deflate can hardly shrink, so page 0
  // alone overruns the 4096 bytes. An even page might compress to fit.
  const std::string why = pairreg::WriteVolumeTiff(path, 200, 200, 3, [](int, GrayImage *out) {
    *out = GrayImage{200, 200, std::vector<unsigned char>(200 * 200)};
    // Must not be 0, or xorshift would produce zeros for ever. It restarts on each call, so the
    // pages are alike, which does no harm here.
    uint32_t state = 2463534242u;  // xorshift32
    for (unsigned char &pixel : out->pixels) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      pixel = static_cast<unsigned char>(state >> 24);
    }
    return std::string();
  });
  // EXPECT_EXIT matches its pattern against the child's stderr.
  std::fputs((why + "\n").c_str(), stderr);
  // The codes are turned round: 0 means that the write failed as it should. std::exit destroys no
  // local objects, so the child's copy of the test's TempDir is left alone and the parent can
  // still list the folder.
  std::exit(why.empty() ? 1 : 0);
}

// In a child process, so that the limit binds nothing else.
TEST(VolumeTiff, DiskFillingUpHalfwayLeavesNoFile) {
  TempDir dir;
  const std::string path = dir.File("volume.tif");
  // The last words are the system's own text for a file over its size limit.
  EXPECT_EXIT(WriteUnderFileSizeLimit(path), ::testing::ExitedWithCode(0),
              "volume\\.tif: cannot write page 0.*File too large");
  EXPECT_TRUE(Listing(dir).empty());
}

// ImageJ's names: "um" it shows as µm.
TEST(VolumeTiff, AVoxelSizeIsToldInTheDescriptionAndEveryPagesResolution) {
  struct Case {
    const char *name;
    pairreg::VoxelSize voxel;
    // A single section is no stack, so its description has no images, slices or loop lines, and
    // without a voxel size it is empty.
    std::string volumeDescription, sectionDescription;
  };
  // The first number of a voxel size is the distance between sections: 40 comes out as spacing=40,
  // and 4 and 5 go to the resolution tags.
  const Case cases[] = {
      {"nanometres", {40, 4, 5, "nanometer"},
       "ImageJ=1.11a\nimages=4\nslices=4\nunit=nm\nspacing=40\nloop=false\n",
       "ImageJ=1.11a\nunit=nm\nspacing=40\n"},
      {"micrometres", {0.05, 0.008, 0.016, "micrometer"},
       "ImageJ=1.11a\nimages=4\nslices=4\nunit=um\nspacing=0.05\nloop=false\n",
       "ImageJ=1.11a\nunit=um\nspacing=0.05\n"},
      {"no unit", {3, 2, 2, ""}, "ImageJ=1.11a\nimages=4\nslices=4\nspacing=3\nloop=false\n",
       "ImageJ=1.11a\nspacing=3\n"},
      {"no voxel size", {}, "ImageJ=1.11a\nimages=4\nslices=4\nloop=false\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // In the source below, the comma assigns the page first and then returns the empty string that
    // means success.
    ASSERT_EQ("", pairreg::WriteVolumeTiff(
                      dir.File("volume.tif"), kWidth, kHeight, kPages,
                      [](int z, GrayImage *out) { return *out = Page(z), std::string(); },
                      c.voxel));
    ASSERT_EQ("", pairreg::WriteSectionTiff(dir.File("section.tif"), Page(0), c.voxel));
    const ReadBack volume = ReadTiff(dir.File("volume.tif"));
    const ReadBack section = ReadTiff(dir.File("section.tif"));
    EXPECT_EQ(c.volumeDescription, volume.description);
    EXPECT_EQ(c.sectionDescription, section.description);
    std::vector<TiffPage> pages = volume.pages;
    // Adding the section's page puts it through the same checks as the volume's. If there is none,
    // at() throws and gtest reports it.
    pages.push_back(section.pages.at(0));
    ASSERT_EQ(static_cast<std::size_t>(kPages + 1), pages.size());
    for (const TiffPage &page : pages) {
      // Without a voxel size the resolution tags must be missing, not merely zero.
      EXPECT_EQ(c.voxel.Known(), page.scaled);
      if (!c.voxel.Known()) continue;
      // Resolution is pixels per unit, the reciprocal of the pixel size: 4 gives 0.25 and 0.008
      // gives 125. The tag is read as a float, hence the cast.
      EXPECT_FLOAT_EQ(static_cast<float>(1 / c.voxel.x), page.xResolution);
      EXPECT_FLOAT_EQ(static_cast<float>(1 / c.voxel.y), page.yResolution);
      // The unit is told in the description only, as the tag's own units are inches and
      // centimetres.
      EXPECT_EQ(RESUNIT_NONE, page.resolutionUnit);
    }
  }
}

TEST(VolumeTiff, AVoxelSizeThatIsNoneIsRefusedAndNothingWritten) {
  const std::string notPositive = "a voxel size must be three positive numbers";
  // The three cases put a zero, a negative and a NaN in different places, so each number has to be
  // checked. NaN needs care, as every ordering comparison with it is false.
  const std::pair<pairreg::VoxelSize, std::string> refused[] = {
      {{0, 1, 1, "nanometer"}, notPositive},
      {{1, -2, 1, ""}, notPositive},
      {{1, 1, NAN, ""}, notPositive},
      {{1, 1, 1, "nm"}, "unknown length unit nm"},  // a spelling, not the canonical name
      {{1, 1, 1, "inch"}, "unknown length unit inch"},
  };
  for (const auto &[voxel, says] : refused) {
    SCOPED_TRACE(std::to_string(voxel.x) + " " + voxel.unit);
    TempDir dir;
    const std::string volume = pairreg::WriteVolumeTiff(
        dir.File("v.tif"), kWidth, kHeight, kPages,
        [](int z, GrayImage *out) { return *out = Page(z), std::string(); }, voxel);
    const std::string section = pairreg::WriteSectionTiff(dir.File("s.tif"), Page(0), voxel);
    // rfind from position 0 finds the text only at the very start, so this asks that the message
    // begin with the path and the reason, whatever follows.
    EXPECT_EQ(0u, volume.rfind(dir.File("v.tif") + ": " + says, 0)) << volume;
    EXPECT_EQ(0u, section.rfind(dir.File("s.tif") + ": " + says, 0)) << section;
    // Covers both writers, as both were given this folder.
    EXPECT_TRUE(Listing(dir).empty());
  }
}

TEST(LengthUnits, UsualSpellingsGiveTheCanonicalName) {
  // Case counts: "NM" is not "nm". An unknown or empty spelling gives an empty name. Writers
  // refuse "nm" as a voxel's unit, so a caller has to turn spellings into canonical names first.
  const std::pair<const char *, const char *> spellings[] = {
      {"nm", "nanometer"},         {"nanometer", "nanometer"}, {"nanometre", "nanometer"},
      {"um", "micrometer"},        {"\xc2\xb5m", "micrometer"}, {"\xce\xbcm", "micrometer"},
      {"micron", "micrometer"},    {"mm", "millimeter"},       {"m", "meter"},
      {"\xc3\x85", "angstrom"},    {"pm", "picometer"},        {"NM", ""},
      {"furlong", ""},             {"", ""},
  };
  for (const auto &[spelling, canonical] : spellings)
    EXPECT_EQ(canonical, pairreg::CanonicalLengthUnit(spelling)) << spelling;
}

TEST(SectionTiff, OneImageReadsBackAsAnUnmarkedClassicTiff) {
  TempDir dir;
  const std::string path = dir.File("section.tif");
  // A size other than the volume tests' own, with an odd width and height.
  const GrayImage image = Page(5, 301, 97);
  ASSERT_EQ("", pairreg::WriteSectionTiff(path, image));
  const ReadBack file = ReadTiff(path);
  // Volumes are BigTIFF even when small; a single section must not be.
  EXPECT_FALSE(file.big);
  ASSERT_EQ(1u, file.pages.size());
  EXPECT_EQ(image.pixels, file.pages[0].image.pixels);
  // Zero whether the tag is absent or written as 0; either way the image is not marked as a page
  // of a stack.
  EXPECT_EQ(0u, file.pages[0].subfileType);
  const std::string why = pairreg::WriteSectionTiff(dir.File("none/s.tif"), image);
  EXPECT_NE(std::string::npos, why.find(dir.File("none/s.tif"))) << why;
}

}  // namespace
