// image_test.cpp -- the reading front end: which reader each name reaches, in both entry points, and names too long.
#include <gtest/gtest.h>

#include <pairreg/picfile.h>

#include <filesystem>
#include <string>

#include "image_fixtures.h"
#include "temp_dir.h"

namespace {

using picfile_test::MakeJpeg;
using picfile_test::MakeTiff;
using picfile_test::PatternImage;
using picfile_test::PgmBytes;
using picfile_test::ReadWhole;
using picfile_test::SizeWith;
using picfile_test::TiffSpec;

// Writes small files whose name and content are chosen independently, then learns from the result
// or the exact message which reader a name reached. Whole reads and size reads of the same path
// are compared, because the two entry points may treat an ending differently. The basename search
// and the tests share the global `extension`; a test that checks it sets it first and expects it
// back unchanged.
enum class Content { kTiff, kPgm, kJpeg };

// The ASSERT macros return from this helper only, so the calling test goes on after a failed write
// and then reports the read mismatches as well.
void MakeFile(const pairreg_test::TempDir &dir, const std::string &name, Content content) {
  const std::string pixels = PatternImage(12, 5);
  switch (content) {
    case Content::kTiff: {
      TiffSpec spec;
      spec.width = 12;
      spec.height = 5;
      ASSERT_TRUE(MakeTiff(dir.File(name), spec, pixels));
      break;
    }
    case Content::kPgm: dir.Write(name, PgmBytes(12, 5, pixels)); break;
    case Content::kJpeg: ASSERT_TRUE(MakeJpeg(dir.File(name), 12, 5, 1, pixels)); break;
  }
}

TEST(ImageName, EmptyNameIsRefused) {
  EXPECT_EQ("Image filename is empty.\n", ReadWhole("").error);
  EXPECT_EQ("Image filename is empty.\n", SizeWith(ReadImageSize, "").error);
}

// The two flags are separate because the entry points match endings differently: "scan.JPG" is
// read whole by name, while its size read ends in the basename search.
TEST(ImageName, EndOfNameChoosesTheReader) {
  struct Case { const char *name; Content content; bool readImage; bool readSize; };
  // false: the name went to the basename search and found nothing.
  const Case cases[] = {
      {"scan.tif", Content::kTiff, true, true},
      {"scan.TiF", Content::kTiff, true, true},
      {"scan.tiff", Content::kTiff, true, true},
      {"scan.TIFF", Content::kTiff, true, true},
      {"scan.pgm", Content::kPgm, true, true},
      {"scan.PGM", Content::kPgm, false, false},
      {"scan.Pgm", Content::kPgm, false, false},
      {"scan.jpg", Content::kJpeg, true, true},
      {"scan.JPG", Content::kJpeg, true, false},
      {"scan.jPg", Content::kJpeg, true, false},
      {"scan.jpeg", Content::kJpeg, true, true},
      {"scan.JPEG", Content::kJpeg, true, true},
      {"scan.png", Content::kPgm, false, false},
  };
  pairreg_test::TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MakeFile(dir, c.name, c.content);
    const std::string path = dir.File(c.name);
    // The search quotes the whole path, ending included, so this text shows that the name was
    // taken as a basename and not handed to a reader.
    const std::string notFound = "Cannot find image file with basename " + path + "\n";
    // Neither a read by name nor a search that finds nothing moves the index.
    extension = 5;
    const auto whole = ReadWhole(path);
    EXPECT_EQ(c.readImage ? 1 : 0, whole.ok);
    EXPECT_EQ(c.readImage ? "" : notFound, whole.error);
    if (c.readImage) {
      EXPECT_EQ(12, whole.width);
      EXPECT_EQ(5, whole.height);
    }
    const auto size = SizeWith(ReadImageSize, path);
    EXPECT_EQ(c.readSize ? 1 : 0, size.ok);
    EXPECT_EQ(c.readSize ? "" : notFound, size.error);
    EXPECT_EQ(5, extension);
    // Each row starts with its own file only, so a file from an earlier row can neither be found
    // nor, where case is ignored, stand in for this one.
    std::filesystem::remove(path);
  }
}

// The ending alone picks the reader; the message each reader gives for the wrong bytes shows which
// one was called.
TEST(ImageName, WrongContentReachesTheNamedReader) {
  pairreg_test::TempDir dir;
  const std::string pgmAsTif = dir.Write("pgm.tif", PgmBytes(2, 2, "abcd"));
  EXPECT_EQ("Could not open TIFF image: " + pgmAsTif + "\n", ReadWhole(pgmAsTif).error);
  const std::string tifAsPgm = dir.File("tif.pgm");
  ASSERT_TRUE(MakeTiff(tifAsPgm, TiffSpec(), PatternImage(8, 6)));
  EXPECT_EQ("Image file " + tifAsPgm + " not binary pgm.\n", ReadWhole(tifAsPgm).error);
}

TEST(ImageName, ExtensionAloneIsABasename) {
  pairreg_test::TempDir dir;
  MakeFile(dir, ".tif", Content::kTiff);
  MakeFile(dir, ".tif.pgm", Content::kPgm);
  const std::filesystem::path saved = std::filesystem::current_path();
  // The name must be exactly ".tif". With a folder in front of it the ending would no longer be
  // the entire name.
  std::filesystem::current_path(dir.path());
  extension = 4;
  const auto whole = ReadWhole(".tif");
  const auto size = SizeWith(ReadImageSize, ".tif");
  // Restored before the first ASSERT, since a fatal failure returns at once and would leave later
  // tests in the temporary folder.
  std::filesystem::current_path(saved);
  ASSERT_EQ(1, whole.ok) << whole.error;
  EXPECT_EQ(PatternImage(12, 5), whole.pixels);
  EXPECT_EQ(1, size.ok);
  EXPECT_EQ(4, extension);
}

TEST(ImageName, OverlongNamesGiveOneBoundedLine) {
  // Basenames too long for the candidate buffer, and names that a reader
  // quotes: every message fits 4096 bytes and nothing is written past it.
  const std::string dirs = "/nonexistent/" + std::string(5000, 'd');
  // The last name is shorter than 4096 but still too long once completed: 4092 characters and a
  // four-character ending make 4096, leaving no byte for the terminator in a buffer of that size.
  const std::string names[] = {dirs, dirs + ".pgm", dirs + ".tif", dirs + ".jpg",
                               std::string(4092, 'b')};
  for (const std::string &name : names) {
    SCOPED_TRACE(name.substr(name.size() - 4));
    // The 64 extra bytes are a guard zone; they must still be '#' after the call.
    std::string buffer(4096 + 64, '#');
    unsigned char *image = nullptr;
    int width = 0, height = 0;
    EXPECT_EQ(0, ReadImage(name.c_str(), &image, &width, &height, -1, -1, -1, -1,
                           buffer.data()));
    const std::string line(buffer.c_str());
    EXPECT_LT(line.size(), 4096u);
    EXPECT_EQ('\n', line.back());
    // The first line feed is also the last character, so the message is a single line.
    EXPECT_EQ(line.size() - 1, line.find('\n'));
    EXPECT_EQ(std::string(64, '#'), buffer.substr(4096));
  }
  std::string buffer(4096, '#');
  int width = 0, height = 0;
  EXPECT_EQ(0, ReadImageSize(dirs.c_str(), &width, &height, buffer.data()));
  EXPECT_EQ(0u, std::string(buffer.c_str()).find("File name too long to complete"));
}

}  // namespace
