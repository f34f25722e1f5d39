// pair_list_test.cpp -- the reader of "pairs.lst": triples across lines, trailing tokens, empty and missing lists, name limits.
#include "pair_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

using pairreg_test::TempDir;

// Holds copies of everything one call returned, so the tests can compare names after the C list
// has been freed. Each entry of names is one triple in the order image, reference, map.
struct ReadList {
  int result = 0;
  std::vector<std::vector<std::string>> names;
  std::string message;
};

// Starts from a null list and a count of 0, so the names returned come from this one file. When
// the call fails with the count still 0, the loop does nothing and freeing a null list is
// harmless.
ReadList Read(const std::string &path) {
  Pair *list = nullptr;
  int count = 0;
  // Starts empty so that copying it after a successful read is defined even if nothing was written
  // to it. The 256 bytes must also hold the prefix, the path and the line feed, or the exact
  // comparisons on failure would see a cut message.
  char message[256] = "";
  ReadList read;
  read.result = ReadPairList(path.c_str(), &list, &count, message, sizeof message);
  // The three names of an entry are separate allocations owned by the caller. They are copied
  // first, then freed, and the array goes last because the loop still reads its pointers.
  for (int i = 0; i < count; ++i) {
    read.names.push_back({list[i].imgName, list[i].refName, list[i].mapName});
    std::free(list[i].imgName);
    std::free(list[i].refName);
    std::free(list[i].mapName);
  }
  std::free(list);
  read.message = message;
  return read;
}

TEST(PairList, MissingFileFailsWithOneLine) {
  TempDir dir;
  const std::string path = dir.File("pairs.lst");
  const ReadList read = Read(path);
  EXPECT_EQ(0, read.result);
  EXPECT_TRUE(read.names.empty());
  EXPECT_EQ("Could not read pair list " + path + "\n", read.message);
}

TEST(PairList, ListsWithoutACompleteTripleFail) {
  struct Case { const char *name; const char *text; };
  const Case cases[] = {
      {"empty file", ""},
      {"only white space", " \n\t\n  \r\n"},
      {"one token", "a.pgm\n"},
      {"two tokens", "a.pgm b.pgm"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Write("pairs.lst", c.text);
    const ReadList read = Read(path);
    EXPECT_EQ(0, read.result);
    EXPECT_TRUE(read.names.empty());
    EXPECT_EQ("No complete image pair in " + path + "\n", read.message);
  }
}

// Any white space separates tokens and line ends carry no meaning. Leftover tokens are dropped
// without failing the read: seven tokens give two triples and one ignored name, with result 1.
TEST(PairList, TokensFormTriplesWhateverTheLines) {
  struct Case { const char *name; const char *text; std::vector<std::vector<std::string>> pairs; };
  const Case cases[] = {
      {"one triple", "a.pgm b.pgm m1\n", {{"a.pgm", "b.pgm", "m1"}}},
      {"no final line feed", "a b m", {{"a", "b", "m"}}},
      {"triple over three lines", "a\nb\n\nm\n", {{"a", "b", "m"}}},
      {"two triples on one line", "a b m c d n\n", {{"a", "b", "m"}, {"c", "d", "n"}}},
      {"seven tokens give two pairs", "i1 r1 m1\ni2\tr2 m2 i3\n",
       {{"i1", "r1", "m1"}, {"i2", "r2", "m2"}}},
      {"eight tokens give two pairs", "i1 r1 m1 i2 r2 m2 i3 r3",
       {{"i1", "r1", "m1"}, {"i2", "r2", "m2"}}},
      {"carriage returns separate", "a\r\nb\r\nm\r\n", {{"a", "b", "m"}}},
      {"names kept as written", "../x/a.tif /abs/b ~m", {{"../x/a.tif", "/abs/b", "~m"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ReadList read = Read(dir.Write("pairs.lst", c.text));
    EXPECT_EQ(1, read.result) << read.message;
    EXPECT_EQ(c.pairs, read.names);
  }
}

// The second call receives the list and count left by the first, so its triples land at indexes 1
// and 2 while index 0 must survive the growth.
TEST(PairList, AppendsOneEntryPerTripleToAGivenList) {
  TempDir dir;
  const std::string first = dir.Write("one.lst", "a b m\n");
  const std::string second = dir.Write("two.lst", "c d n\ne f o\n");
  Pair *list = nullptr;
  int count = 0;
  char message[256];
  ASSERT_EQ(1, ReadPairList(first.c_str(), &list, &count, message, sizeof message));
  ASSERT_EQ(1, ReadPairList(second.c_str(), &list, &count, message, sizeof message));
  ASSERT_EQ(3, count);
  EXPECT_STREQ("a", list[0].imgName);
  EXPECT_STREQ("n", list[1].mapName);
  EXPECT_STREQ("e", list[2].imgName);
  for (int i = 0; i < count; ++i) {
    std::free(list[i].imgName);
    std::free(list[i].refName);
    std::free(list[i].mapName);
  }
  std::free(list);
}

// A map name has a lower limit because the driver reads cmaps/NAME.map: 6 + 4085 + 4 = 4095
// characters, the limit for any token. A map name of 4095 therefore passes the token limit and
// fails the map one, while one of 5000 already fails as a token.
TEST(PairList, NamesUpToTheBufferLimitsAreKeptLongerOnesRejected) {
  const std::string longest(4095, 'i');
  const std::string longestMap(4085, 'm');
  struct Case { const char *name; std::string text; bool ok; const char *failure; };
  const Case cases[] = {
      {"image name of 4095", longest + " r m", true, ""},
      {"reference name of 4095", "i " + longest + " m", true, ""},
      {"map name of 4085", "i r " + longestMap, true, ""},
      {"image name of 4096", longest + "i r m", false, "Name longer than 4095 characters in "},
      {"reference name of 4096", "i " + longest + "r m", false, "Name longer than 4095 characters in "},
      {"map name of 4086", "i r " + longestMap + "m", false, "Map name longer than 4085 characters in "},
      {"map name of 4095", "i r " + longest, false, "Map name longer than 4085 characters in "},
      {"map name of 5000", "i r " + std::string(5000, 'm'), false, "Name longer than 4095 characters in "},
      {"long token in a trailing pair", "i r m " + std::string(9000, 'x'), false,
       "Name longer than 4095 characters in "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Write("pairs.lst", c.text);
    const ReadList read = Read(path);
    EXPECT_EQ(c.ok ? 1 : 0, read.result);
    if (c.ok) {
      ASSERT_EQ(1u, read.names.size());
      // Joining with single spaces restores the text only because the accepted cases use single
      // spaces and no final line feed.
      EXPECT_EQ(c.text, read.names[0][0] + " " + read.names[0][1] + " " + read.names[0][2]);
    } else {
      EXPECT_EQ(std::string(c.failure) + path + "\n", read.message);
    }
  }
}

TEST(PairList, MessageIsBoundedByTheCallersBuffer) {
  TempDir dir;
  const std::string path = dir.File(std::string(200, 'p'));
  Pair *list = nullptr;
  int count = 0;
  char message[32];
  // The prefix takes 25 characters, so a 32-byte buffer keeps 6 characters of the path and the
  // terminator: 25 + 6 = 31.
  EXPECT_EQ(0, ReadPairList(path.c_str(), &list, &count, message, sizeof message));
  EXPECT_EQ(31u, std::string(message).size());
  EXPECT_EQ(0, std::string(message).rfind("Could not read pair list ", 0));
}

}  // namespace
