// pbm_reader_test.cpp -- the four PBM format readers and ReadGZHeader: sizes, rasters, messages, hostile headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <pairreg/picfile.h>

#include "pbm_fixture.h"
#include "temp_dir.h"

namespace {

using pairreg_test::TempDir;
using pbm_fixture::Block;
using pbm_fixture::P4File;
using pbm_fixture::P4Header;
using pbm_fixture::PatternRaster;

// Runs the same checks over four bitmap readers, which differ in whether they return the raster
// and whether they read through zlib. A test writes its bytes with Store, in the form the chosen
// reader takes, and passes the path to Call, which gathers the return value, size, raster and
// message into a Result. The tests then compare these with the bytes that went in or with the
// exact failure line. The last tests use ReadGZHeader directly and hold it against ReadHeader on
// the same content.
enum class Reader { kPlainSize, kGzipSize, kPlain, kGzip };

const Reader kAllReaders[] = {Reader::kPlainSize, Reader::kGzipSize, Reader::kPlain,
                              Reader::kGzip};

const char *NameOf(Reader reader) {
  switch (reader) {
    case Reader::kPlainSize: return "ReadPbmBitmapSize";
    case Reader::kGzipSize: return "ReadPbmgzBitmapSize";
    case Reader::kPlain: return "ReadPbmBitmap";
    case Reader::kGzip: return "ReadPbmgzBitmap";
  }
  return "?";
}

// The two size readers have no bitmap output, so for them the raster of a Result stays empty and
// must not be compared.
bool ReadsRaster(Reader reader) { return reader == Reader::kPlain || reader == Reader::kGzip; }

// The starting values are ones that a successful read cannot give, so an output that a reader
// forgot to set shows up in the comparison.
struct Result {
  int ok = -1;
  int width = -9, height = -9;
  std::string raster;
  std::string error;
};

// Runs one reader and copies its raster into the Result before the Block frees it on return. The
// raster is copied only after success, with the length taken from the reported size: 10 x 2 gives
// 2 bytes per row and 4 bytes in all.
Result Call(Reader reader, const std::string &path) {
  Result r;
  char error[4096] = "";
  Block block;
  switch (reader) {
    case Reader::kPlainSize: r.ok = ReadPbmBitmapSize(path.c_str(), &r.width, &r.height, error); break;
    case Reader::kGzipSize: r.ok = ReadPbmgzBitmapSize(path.c_str(), &r.width, &r.height, error); break;
    case Reader::kPlain: r.ok = ReadPbmBitmap(path.c_str(), &block.data, &r.width, &r.height, error); break;
    case Reader::kGzip: r.ok = ReadPbmgzBitmap(path.c_str(), &block.data, &r.width, &r.height, error); break;
  }
  if (r.ok == 1 && ReadsRaster(reader)) {
    // This has to be an EXPECT, since the ASSERT macros of GoogleTest return without a value and
    // so cannot be used in a function that returns a Result.
    EXPECT_NE(nullptr, block.data);
    r.raster = block.Bytes(static_cast<std::size_t>(pbm_fixture::RowBytes(r.width)) * r.height);
  }
  r.error = error;
  return r;
}

// The file as each reader is given it: plain bytes for the plain readers,
// gzip-compressed for the gzip readers.
// Checks a read of the 10 x 2 pattern bitmap.
void ExpectTenByTwo(Reader reader, const Result &r) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the loop over the
  // readers goes on.
  ASSERT_EQ(1, r.ok) << r.error;
  EXPECT_EQ(10, r.width);
  EXPECT_EQ(2, r.height);
  if (ReadsRaster(reader)) {
    EXPECT_EQ(PatternRaster(10, 2), r.raster);
  }
}

// Chooses the form by reader: plain bytes under b.pbm or compressed bytes under b.pbm.gz. The two
// names are reused within a folder, so a stored file must be read before the next one of its kind
// is stored.
std::string Store(const TempDir &dir, Reader reader, const std::string &bytes) {
  if (reader == Reader::kPlainSize || reader == Reader::kPlain) return dir.Write("b.pbm", bytes);
  const std::string path = dir.File("b.pbm.gz");
  EXPECT_TRUE(pbm_fixture::WriteGzip(path, bytes));
  return path;
}

TEST(PbmFile, TenByTwoBitmapHasTwoByteRows) {
  const std::string file = P4File(10, 2);
  EXPECT_EQ("P4\n10 2\n" + PatternRaster(10, 2), file);
  // The header takes 8 characters, and the raster takes two rows of (10 + 7) / 8 = 2 bytes each.
  EXPECT_EQ(8u + 4u, file.size());
  TempDir dir;
  for (Reader reader : kAllReaders) {
    SCOPED_TRACE(NameOf(reader));
    ExpectTenByTwo(reader, Call(reader, Store(dir, reader, file)));
  }
}

TEST(PbmFile, MissingFileFailsWithOpenMessage) {
  TempDir dir;
  const std::string path = dir.File("missing.pbm");
  for (Reader reader : kAllReaders) {
    SCOPED_TRACE(NameOf(reader));
    const Result r = Call(reader, path);
    EXPECT_EQ(0, r.ok);
    EXPECT_EQ("Could not open file " + path + " for reading\n", r.error);
  }
}

TEST(PbmFile, RejectedHeadersNameTheReader) {
  struct Case { const char *name; std::string bytes; };
  // The cases cover other Netpbm kinds, a comment or carriage return in a place that is not
  // accepted, and numbers that are missing, negative or one above INT_MAX. All of them count as a
  // wrong kind of file, not as a truncated one.
  const Case cases[] = {
      {"empty file", ""},
      {"P5 graymap", "P5\n10 2\n255\n" + std::string(20, 'g')},
      {"P6 pixmap", "P6\n10 2\n255\n" + std::string(60, 'g')},
      {"plain-text P1", "P1\n2 1\n0 1\n"},
      {"comment before the magic", "# made by hand\nP4\n10 2\n" + PatternRaster(10, 2)},
      {"CR LF line ends", "P4\r\n10 2\r\n" + PatternRaster(10, 2)},
      {"height missing", "P4\n10\n"},
      {"negative width", "P4\n-10 2\n" + PatternRaster(10, 2)},
      {"width past INT_MAX", "P4\n2147483648 1\n" + std::string(16, 'x')},
  };
  TempDir dir;
  for (Reader reader : kAllReaders) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(NameOf(reader)) + ": " + c.name);
      const std::string path = Store(dir, reader, c.bytes);
      const Result r = Call(reader, path);
      EXPECT_EQ(0, r.ok);
      // Only ReadPbmBitmapSize speaks of a bitmap file; the other three readers say mask file.
      const std::string expected = reader == Reader::kPlainSize
                                       ? "Bitmap file not binary pbm: " + path + "\n"
                                       : "Mask file not binary pbm: " + path + "\n";
      EXPECT_EQ(expected, r.error);
    }
  }
}

TEST(PbmFile, HeaderWithCommentsAndSingleSeparator) {
  // The one character after the height is dropped; the raster follows it.
  const std::string raster = PatternRaster(10, 2);
  // A comment may follow the magic on the same line or fill a line of its own, and a tab separates
  // the numbers as well as a space does. The space after the 2 is the single separator.
  const std::string file = "P4 # a comment\n# another\n10\t2 " + raster;
  TempDir dir;
  for (Reader reader : {Reader::kPlain, Reader::kGzip}) {
    SCOPED_TRACE(NameOf(reader));
    const Result r = Call(reader, Store(dir, reader, file));
    ASSERT_EQ(1, r.ok) << r.error;
    EXPECT_EQ(raster, r.raster);
  }
}

TEST(PbmFile, RasterLength) {
  const std::string raster = PatternRaster(10, 2);
  struct Case { const char *name; std::string raster; bool ok; };
  // A 10 x 2 raster needs 4 bytes. Three are a truncation, and anything after the fourth is left
  // unread without an error.
  const Case cases[] = {
      {"no raster", "", false},
      {"one byte short", raster.substr(0, raster.size() - 1), false},
      {"exact", raster, true},
      {"extra bytes ignored", raster + "trailing", true},
  };
  TempDir dir;
  for (Reader reader : {Reader::kPlain, Reader::kGzip}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(NameOf(reader)) + ": " + c.name);
      const std::string path = Store(dir, reader, P4Header(10, 2) + c.raster);
      const Result r = Call(reader, path);
      EXPECT_EQ(c.ok ? 1 : 0, r.ok);
      if (c.ok) {
        EXPECT_EQ(raster, r.raster);
      } else {
        EXPECT_EQ("Image file " + path + " apparently truncated.\n", r.error);
      }
    }
  }
}

TEST(PbmFile, HostileSizesFailBeforeAnyAllocation) {
  struct Case { const char *name; const char *size; };
  // The raster size is what overflows here, not the numbers in the header. Width 9 needs 2 bytes
  // per row, so 2147483647 rows make 4294967294 bytes. Width 2147483647 needs 268435456 bytes per
  // row, and nine such rows make 2415919104.
  const Case cases[] = {
      {"raster past INT_MAX", "2147483647 2147483647"},
      {"two-byte rows, height INT_MAX", "9 2147483647"},
      {"widest rows, nine of them", "2147483647 9"},
  };
  TempDir dir;
  for (Reader reader : {Reader::kPlain, Reader::kGzip}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(NameOf(reader)) + ": " + c.name);
      // Only 64 raster bytes follow. A reader that went on to read them would report a truncation
      // instead of the unsupported size.
      const std::string path = Store(dir, reader, std::string("P4\n") + c.size + "\n" + std::string(64, 'x'));
      const Result r = Call(reader, path);
      EXPECT_EQ(0, r.ok);
      // Only the start of the line is compared, up to the parenthesis, so the wording of the size
      // itself is left open.
      EXPECT_EQ(0u, r.error.find("Bitmap " + path + " has an unsupported size (")) << r.error;
    }
  }
}

TEST(PbmFile, SizeReadersDoNotNeedTheRaster) {
  TempDir dir;
  for (Reader reader : {Reader::kPlainSize, Reader::kGzipSize}) {
    SCOPED_TRACE(NameOf(reader));
    // The file ends after the header, which is enough for a reader that reports only the two
    // numbers, even at the largest int width.
    const Result r = Call(reader, Store(dir, reader, P4Header(2147483647, 5)));
    ASSERT_EQ(1, r.ok) << r.error;
    EXPECT_EQ(2147483647, r.width);
    EXPECT_EQ(5, r.height);
  }
}

TEST(PbmFile, EmptyBitmapsAreReadAsFreeableBlocks) {
  TempDir dir;
  for (Reader reader : {Reader::kPlain, Reader::kGzip}) {
    for (const char *size : {"0 0", "0 3", "9 0"}) {
      SCOPED_TRACE(std::string(NameOf(reader)) + ": " + size);
      // Zero width, zero height or both still count as success. Call also checks that the block is
      // not null, and its Block frees it.
      const Result r = Call(reader, Store(dir, reader, std::string("P4\n") + size + "\n"));
      ASSERT_EQ(1, r.ok) << r.error;
      EXPECT_EQ(0, r.width * r.height);
    }
  }
}

TEST(PbmgzFile, PlainFileUnderAGzipNamePassesThrough) {
  TempDir dir;
  // The zlib read functions hand over data without a gzip header unchanged, so the .gz name alone
  // does not make compression a requirement.
  const std::string path = dir.Write("plain.pbm.gz", P4File(10, 2));
  for (Reader reader : {Reader::kGzipSize, Reader::kGzip}) {
    SCOPED_TRACE(NameOf(reader));
    ExpectTenByTwo(reader, Call(reader, path));
  }
}

TEST(PbmgzFile, CorruptCompressedRasterIsATruncation) {
  TempDir dir;
  const std::string whole = dir.File("whole.pbm.gz");
  // Random bits do not compress, so the middle of the file is raster data.
  std::mt19937 random(7);
  // A width of 4000 pixels takes 500 bytes per row, and there are 100 rows.
  std::string raster(500 * 100, '\0');
  for (char &byte : raster) byte = static_cast<char>(random() & 0xFF);
  ASSERT_TRUE(pbm_fixture::WriteGzip(whole, P4Header(4000, 100) + raster));
  std::string bytes = dir.Read(whole);
  // Keep the header and the first half of the raster (more than zlib's
  // input buffer, so that the header decodes), spoil the rest.
  for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xFF);
  const std::string path = dir.Write("corrupt.pbm.gz", bytes);
  const Result r = Call(Reader::kGzip, path);
  EXPECT_EQ(0, r.ok);
  // The header was decoded before the damage, so a decompression error inside the raster gives the
  // same line as a file that simply ends early.
  EXPECT_EQ("Image file " + path + " apparently truncated.\n", r.error);
}

TEST(PbmgzFile, DirectoryIsNotABitmap) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("d.pbm.gz"));
  const std::string path = dir.File("d.pbm.gz");
  // zlib may refuse the folder at open or hand the parser a stream that
  // yields nothing; either way the call fails with one of the two lines.
  for (Reader reader : {Reader::kGzipSize, Reader::kGzip}) {
    SCOPED_TRACE(NameOf(reader));
    const Result r = Call(reader, path);
    EXPECT_EQ(0, r.ok);
    EXPECT_TRUE(r.error == "Could not open file " + path + " for reading\n" ||
                r.error == "Mask file not binary pbm: " + path + "\n")
        << r.error;
  }
}

// Holds what one header parser produced. Outputs that a parser does not write, such as maxval for
// a P4 header, keep the same starting value on both sides and still compare equal.
struct HeaderResult {
  int ok = -1;
  char kind = '?';
  int width = -9, height = -9, maxval = -9;
  int next = -2;  // the first character after the header
  bool operator==(const HeaderResult &o) const {
    return ok == o.ok && kind == o.kind && width == o.width && height == o.height &&
           maxval == o.maxval && next == o.next;
  }
};

TEST(ReadGZHeader, AgreesWithReadHeader) {
  // The list mixes headers of accepted and unaccepted forms and does not say which is which, since
  // only agreement between the two parsers is tested. Where an @ ends the bytes, it shows how far
  // a parser has read.
  const std::string cases[] = {
      "", "P", "P4", "P4\n", "P4\n10 2\n@", "P5 10 2 255 @", "P6\t3\n4\n65535\n@",
      "P5\n# c\n640 480\n255\n@", "P5\r\n640 480\n255\n@", "#c\nP5\n1 1\n255\n@",
      "P3\n1 1\n255\n@", "p4\n1 1\n@", "P4\n#unterminated", "P4 1 2", "P5 1 2",
      "P4\n00012 0\n@", "P4\n4294967296 1\n@", "P4 12x3\n@",
  };
  TempDir dir;
  for (const std::string &bytes : cases) {
    SCOPED_TRACE("\"" + bytes + "\"");
    const std::string plain = dir.Write("h.pbm", bytes);
    const std::string gzip = dir.File("h.pbm.gz");
    ASSERT_TRUE(pbm_fixture::WriteGzip(gzip, bytes));
    HeaderResult a, b;
    FILE *fp = std::fopen(plain.c_str(), "rb");
    ASSERT_NE(nullptr, fp);
    a.ok = ReadHeader(fp, &a.kind, &a.width, &a.height, &a.maxval);
    // Reading one more character compares the stream positions: a parser that consumed one
    // separator too many or too few would give a different value here.
    a.next = std::fgetc(fp);
    std::fclose(fp);
    gzFile gz = gzopen(gzip.c_str(), "rb");
    ASSERT_NE(nullptr, gz);
    b.ok = ReadGZHeader(gz, &b.kind, &b.width, &b.height, &b.maxval);
    b.next = gzgetc(gz);
    gzclose(gz);
    EXPECT_EQ(a.ok, b.ok);
    // After a rejected header only the return values have to agree; the outputs and the stream
    // positions may differ.
    if (a.ok == 1) {
      EXPECT_TRUE(a == b) << b.kind << " " << b.width << " " << b.height << " " << b.maxval;
    }
  }
}

TEST(ReadGZHeader, ParsesTheHeaderOfAGzipBitmap) {
  TempDir dir;
  const std::string path = dir.File("m.pbm.gz");
  ASSERT_TRUE(pbm_fixture::WriteGzip(path, P4File(10, 2)));
  gzFile gz = gzopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, gz);
  char kind = 0;
  int width = 0, height = 0, maxval = -5;
  EXPECT_EQ(1, ReadGZHeader(gz, &kind, &width, &height, &maxval));
  EXPECT_EQ('4', kind);
  EXPECT_EQ(10, width);
  EXPECT_EQ(2, height);
  EXPECT_EQ(-5, maxval);  // not written for a bitmap
  // gzgetc returns a byte as 0 to 255, so the expected char is made unsigned first. Getting the
  // first raster byte here shows that exactly one separator was consumed after the height.
  EXPECT_EQ(static_cast<unsigned char>(PatternRaster(10, 2)[0]), gzgetc(gz));
  gzclose(gz);
}

}  // namespace
