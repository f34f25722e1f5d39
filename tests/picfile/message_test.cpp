// message_test.cpp -- failure lines always fit the promised 4096 bytes and end in a line feed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "message.h"
#include "size_check.h"

namespace {

using picfile::Fail;
using picfile::kMessageCapacity;
using picfile::Shown;
using picfile::ShownName;

// Checks the formatting of failure lines and the overflow-checked multiplication. A message test
// hands Fail a buffer of kMessageCapacity characters and inspects the text left in it. A name that
// goes through Shown may be shortened into its ShownName before Fail formats it, so the words
// after the name survive; a name passed directly leaves the cutting to Fail.
TEST(Message, ShortNameQuotedWhole) {
  char error[kMessageCapacity];
  ShownName room;
  EXPECT_EQ(0, Fail(error, "Could not open file %s for reading\n", Shown("a.pgm", room)));
  EXPECT_STREQ("Could not open file a.pgm for reading\n", error);
}

TEST(Message, LongNameShortenedSoTheLineFits) {
  // A guard band after the buffer catches any write past 4096 bytes.
  std::string buffer(kMessageCapacity + 64, '#');
  const std::string name(10000, 'n');
  ShownName room;
  Fail(buffer.data(), "Could not open file %s for reading\n", Shown(name.c_str(), room));
  const std::size_t length = std::strlen(buffer.c_str());
  ASSERT_LT(length, kMessageCapacity);
  EXPECT_EQ(std::string(64, '#'), buffer.substr(kMessageCapacity));
  const std::string line = buffer.substr(0, length);
  EXPECT_EQ(0u, line.find("Could not open file nnn"));
  EXPECT_NE(std::string::npos, line.find("n... for reading\n"));
}

TEST(Message, UnshortenedOverlongLineStillEndsInLineFeed) {
  std::string buffer(kMessageCapacity + 64, '#');
  const std::string name(5000, 'n');
  Fail(buffer.data(), "Cannot open file %s\n", name.c_str());
  const std::string line(buffer.c_str());
  // The cut line uses the whole buffer: 4095 characters and the terminator. Its last four are the
  // ellipsis and the line feed.
  EXPECT_EQ(kMessageCapacity - 1, line.size());
  EXPECT_EQ("...\n", line.substr(line.size() - 4));
  EXPECT_EQ(std::string(64, '#'), buffer.substr(kMessageCapacity));
}

TEST(SizeCheck, ProductsThatFitAnIntOnly) {
  struct Case { long long a, b; bool ok; int product; };
  // 46340 squared is 2147395600 and fits an int, while 46341 squared is 2147488281 and does not. A
  // negative factor is refused even though -5 would fit.
  const Case cases[] = {
      {0, 0, true, 0},          {640, 480, true, 307200}, {46340, 46340, true, 2147395600},
      {46341, 46341, false, 0}, {-1, 5, false, 0},        {5, -1, false, 0},
      {2147483647, 1, true, 2147483647}, {1073741824, 2, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " x " + std::to_string(c.b));
    int product = -7;
    EXPECT_EQ(c.ok, picfile::CheckedProduct(c.a, c.b, product));
    if (c.ok) {
      EXPECT_EQ(c.product, product);
    }
  }
}

}  // namespace
