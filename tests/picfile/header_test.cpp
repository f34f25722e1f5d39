// header_test.cpp -- ReadHeader: the anymap header rules, where the data begin, and numbers that do not fit an int.
#include <gtest/gtest.h>

#include <pairreg/picfile.h>

#include <cstdio>
#include <string>

namespace {

// In rows with ok false only the return value is checked, so their remaining columns are
// placeholders.
struct HeaderCase {
  const char *name;
  std::string bytes;
  bool ok;
  char kind;
  int width, height, maxval;  // maxval -7: left unwritten
  // Shows that exactly one character after the last number is consumed: in "P6 3 2 255\n\nX" the
  // second newline is still there to read. That character may be of any kind, such as the byte
  // 0x80 or a '#'.
  int next;                   // first character after the header, or EOF
};

TEST(ReadHeader, FollowsTheAnymapRules) {
  const HeaderCase cases[] = {
      {"empty file", "", false, 0, 0, 0, 0, EOF},
      {"comment before magic", "# made by hand\nP5\n1 1\n255\nX", false, 0, 0, 0, 0, 0},
      {"plain pgm", "P2\n1 1\n255\n", false, 0, 0, 0, 0, 0},
      {"lower-case p", "p5\n1 1\n255\n", false, 0, 0, 0, 0, 0},
      {"carriage returns", "P5\r\n640 480\r\n255\r\n", false, 0, 0, 0, 0, 0},
      {"signed number", "P5\n-1 2\n255\n", false, 0, 0, 0, 0, 0},
      {"missing height", "P5\n640", false, 0, 0, 0, 0, 0},
      {"comment to end of file", "P5\n640 # nothing after", false, 0, 0, 0, 0, 0},
      {"width past INT_MAX", "P5\n2147483648 1\n255\n", false, 0, 0, 0, 0, 0},
      {"height far past INT_MAX", "P5\n1 99999999999999999999\n255\n", false, 0, 0, 0, 0, 0},
      {"maxval past INT_MAX", "P5\n1 1\n4294967296\n", false, 0, 0, 0, 0, 0},
      {"binary pgm", "P5\n640 480\n255\nX", true, '5', 640, 480, 255, 'X'},
      {"comment line", "P5\n# a comment\n640 480\n255\nX", true, '5', 640, 480, 255, 'X'},
      {"comments everywhere", "P5#a\n640 #b\n\t480 # c\n255 X", true, '5', 640, 480, 255, 'X'},
      {"largest int", "P5 2147483647 1 255\nX", true, '5', 2147483647, 1, 255, 'X'},
      {"one ending character only", "P6 3 2 255\n\nX", true, '6', 3, 2, 255, '\n'},
      {"comment right after a number is its end", "P5 2#x\n3 255\n", false, 0, 0, 0, 0, 0},
      {"number ends at end of file", "P5 3 2 65535", true, '5', 3, 2, 65535, EOF},
      {"digit-like byte ends number", "P5 3 2 255\x80", true, '5', 3, 2, 255, EOF},
      {"bitmap has no maxval", "P4\n10 2\n\x01\x02", true, '4', 10, 2, -7, 0x01},
  };
  for (const HeaderCase &c : cases) {
    SCOPED_TRACE(c.name);
    // fmemopen wants a writable buffer and the case is const. The copy must outlive fp, which
    // reads from it.
    std::string bytes = c.bytes;
    // fmemopen may refuse a size of zero, so an empty temporary file stands in for the empty case.
    FILE *fp = bytes.empty() ? std::tmpfile()
                             : fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(nullptr, fp);
    char kind = 0;
    // -7 cannot come from a header, since signed numbers are rejected; a bitmap must leave maxval
    // at this value.
    int width = -7, height = -7, maxval = -7;
    EXPECT_EQ(c.ok ? 1 : 0, ReadHeader(fp, &kind, &width, &height, &maxval));
    if (c.ok) {
      EXPECT_EQ(c.kind, kind);
      EXPECT_EQ(c.width, width);
      EXPECT_EQ(c.height, height);
      EXPECT_EQ(c.maxval, maxval);
      // Must come right after ReadHeader, as it depends on where the stream was left.
      EXPECT_EQ(c.next, std::fgetc(fp));
    }
    std::fclose(fp);
  }
}

}  // namespace
