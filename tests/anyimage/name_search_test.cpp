// name_search_test.cpp -- a name without its extension finds the file as the file library finds a basename.
#include <gtest/gtest.h>
#include <pairreg/anyimage.h>

#include <string>

#include "section_fixtures.h"
#include "temp_dir.h"

namespace {

using anyimage_test::PgmBytes;
using anyimage_test::Samples;

// The two images differ in size as well as in pixels, so opening the wrong file shows in
// ReadImageFileSize too.
const Samples kImage = anyimage_test::Pattern8(70, 66);
const Samples kOther = anyimage_test::Pattern8(64, 80);

// Narrows each sample to a byte, which keeps the value only up to 255.
std::vector<unsigned char> AsBytes(const Samples &s) {
  return std::vector<unsigned char>(s.values.begin(), s.values.end());
}

// In the first two cases the file that should win holds kImage and its rival holds kOther, so one
// set of expectations serves the whole table.
TEST(SectionImageNames, ANameWithoutExtensionFindsTheFileTheFileLibraryWould) {
  pairreg_test::TempDir dir;
  ASSERT_TRUE(anyimage_test::WriteTiff(dir.File("p1_M.tif"), kImage, anyimage_test::TiffLayout{8}));
  dir.Write("p1_M.pgm", PgmBytes(kOther, 255));
  // A PGM with no extension at all: the exact name must be tried before any extension is added.
  dir.Write("both", PgmBytes(kImage, 255));
  dir.Write("both.tif", PgmBytes(kOther, 255));
  // The upper-case extension checks that the search tries both cases.
  ASSERT_TRUE(anyimage_test::WritePng(dir.File("late.PNG"), kImage, 8, PNG_COLOR_TYPE_GRAY));
  struct Case {
    const char *name;  // what a list names
    const char *why;
  };
  const Case cases[] = {
      {"p1_M", ".tif comes before .pgm"},
      {"both", "an existing name wins"},
      {"late", "PNG after the file library's extensions"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    pairreg::GrayImage image;
    pairreg::ImageReadReport report;
    ASSERT_EQ("", pairreg::ReadSectionImage(dir.File(c.name), {}, &image, &report));
    EXPECT_EQ(AsBytes(kImage), image.pixels);
    int width = 0, height = 0;
    // The size reader must settle on the same file as the pixel reader, or a caller would plan for
    // 64 x 80 and receive 70 x 66.
    ASSERT_EQ("", pairreg::ReadImageFileSize(dir.File(c.name), &width, &height));
    EXPECT_EQ(70, width);
    EXPECT_EQ(66, height);
  }
  std::string found;
  ASSERT_EQ("", pairreg::FindSectionFile(dir.File("p1_M"), &found));
  EXPECT_EQ(dir.File("p1_M.tif"), found);
}

TEST(SectionImageNames, AMaskNameWithoutExtensionTriesBitmapsFirst) {
  pairreg_test::TempDir dir;
  // A set bit in a PBM is black and means unusable, so columns 0 to 9 become 0 and the rest 255.
  // Pixels 0 and 10 of the first row check both sides of that edge.
  dir.Write("mask.pbm", anyimage_test::PbmBytes(anyimage_test::Gray(70, 66, [](int x, int) {
              return x < 10 ? 1u : 0u;
            })));
  dir.Write("mask.pgm", PgmBytes(kImage, 255));
  std::vector<unsigned char> mask;
  ASSERT_EQ("", pairreg::ReadSectionMask(dir.File("mask"), "section", 70, 66, 0, &mask));
  ASSERT_EQ(70u * 66u, mask.size());
  EXPECT_EQ(0, mask[0]);
  EXPECT_EQ(255, mask[10]);
  std::string found;
  ASSERT_EQ("", pairreg::FindMaskFile(dir.File("mask"), &found));
  EXPECT_EQ(dir.File("mask.pbm"), found);
}

TEST(SectionImageNames, ANameFoundNowhereSaysWhatWasTried) {
  pairreg_test::TempDir dir;
  pairreg::GrayImage image;
  // Neither file exists when the first read runs; the two names differ only in whether they carry
  // an extension.
  const std::string none = dir.File("none"), missing = dir.File("missing.tif");
  EXPECT_EQ(none + ": cannot open: No such file or directory, nor with an image extension (.tif, "
                   ".tiff, .pgm, .jpg, .jpeg, .png, in either case)",
            pairreg::ReadSectionImage(none, {}, &image));
  // A name with an extension is not searched further.
  dir.Write("missing.tif.tif", PgmBytes(kImage, 255));
  // The file missing.tif.tif is there to be found, so the shorter message shows that no extension
  // was added to a name that already has one.
  EXPECT_EQ(missing + ": cannot open: No such file or directory",
            pairreg::ReadSectionImage(missing, {}, &image));
}

}  // namespace
