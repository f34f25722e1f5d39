// map_read_test.cpp -- ReadMap: header layouts, rejected headers, hostile sizes and payload length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <pairreg/picfile.h>

#include "map_fixture.h"
#include "temp_dir.h"

namespace {

using map_fixture::CountingGrid;
using map_fixture::ExampleHeader;
using map_fixture::PayloadBytes;
using pairreg_test::TempDir;

// Builds map files as raw bytes in a temporary folder, passes them to ReadMap through the helper
// Read, and checks the values, the nodes or the exact message. Read gathers the outputs in one
// struct whose starting values make an untouched output visible. After a successful read the node
// block belongs to the test, which releases it with std::free. Tables of cases vary one detail at
// a time around the same small example map.
struct ReadResult {
  int ok = -1;
  MapElement *map = nullptr;
  // No header in these tests contains -9, so finding it means that ReadMap never set that output.
  int level = -9, width = -9, height = -9, offsetX = -9, offsetY = -9;
  std::string imgName, refName, error;
};

// Passes either both name buffers or two null pointers. Names are copied out only after a success,
// because the buffers are filled with '?' and have no terminator until ReadMap writes one;
// building a string from them after a failure could run past the end.
ReadResult Read(const std::string &path, bool withNames = true) {
  ReadResult r;
  // 4096 bytes hold the longest accepted name, 4095 characters, and its terminator.
  std::vector<char> img(4096, '?'), ref(4096, '?');
  char error[4096] = "";
  r.ok = ReadMap(path.c_str(), &r.map, &r.level, &r.width, &r.height,
                 &r.offsetX, &r.offsetY, withNames ? img.data() : nullptr,
                 withNames ? ref.data() : nullptr, error);
  if (withNames && r.ok == 1) {
    r.imgName = img.data();
    r.refName = ref.data();
  }
  r.error = error;
  return r;
}

// The level, size and offsets of the example map.
void ExpectExampleValues(const ReadResult &r) {
  EXPECT_EQ(2, r.level);
  EXPECT_EQ(3, r.width);
  EXPECT_EQ(2, r.height);
  EXPECT_EQ(16, r.offsetX);
  EXPECT_EQ(8, r.offsetY);
}

TEST(ReadMap, MissingFileFailsWithOpenMessage) {
  TempDir dir;
  const std::string path = dir.File("none.map");
  const ReadResult r = Read(path);
  EXPECT_EQ(0, r.ok);
  EXPECT_EQ("Cannot open file " + path + "\n", r.error);
}

// One message covers every header fault. Where a row appends the payload of six nodes, the data
// would satisfy a 3 x 2 map, so the refusal can only come from the header.
TEST(ReadMap, RejectedHeadersFailWithHeaderMessage) {
  const std::string payload = PayloadBytes(CountingGrid(6));
  struct Case { const char *name; std::string bytes; };
  // The nodes begin right after the one line feed behind the second name, so a space or CR there
  // is refused instead of skipped. The number rows go one step past the int range: 2147483648 is
  // INT_MAX + 1 and -2147483649 is INT_MIN - 1. In "four numbers" the name a.pgm stands where the
  // second offset is due.
  const Case cases[] = {
      {"empty file", ""},
      {"magic only", "M1\n"},
      {"CR LF line ends", "M1\r\n2\r\n3 2\r\n16 8\r\na.pgm b.pgm\r\n" + payload},
      {"CR LF after magic only", "M1\r\n2\n3 2\n16 8\na.pgm b.pgm\n" + payload},
      {"CR before the last line feed", "M1\n2\n3 2\n16 8\na.pgm b.pgm\r\n" + payload},
      {"magic M2", "M2\n2\n3 2\n16 8\na.pgm b.pgm\n" + payload},
      {"magic m1", "m1\n2\n3 2\n16 8\na.pgm b.pgm\n" + payload},
      {"magic without line feed", "M1 2\n3 2\n16 8\na.pgm b.pgm\n" + payload},
      {"leading space", " M1\n2\n3 2\n16 8\na.pgm b.pgm\n" + payload},
      {"one name only", "M1\n2\n3 2\n16 8\na.pgm\n"},
      {"four numbers", "M1\n2\n3 2\n16\na.pgm b.pgm\n" + payload},
      {"space after second name", "M1\n2\n3 2\n16 8\na.pgm b.pgm \n" + payload},
      {"end of file after second name", "M1\n2\n3 2\n16 8\na.pgm b.pgm"},
      {"letter in a number", "M1\n2\n3 x2\n16 8\na.pgm b.pgm\n" + payload},
      {"sign without digits", "M1\n-\n3 2\n16 8\na.pgm b.pgm\n" + payload},
      {"level above INT_MAX", "M1\n2147483648\n3 2\n16 8\na.pgm b.pgm\n" + payload},
      {"offset below INT_MIN", "M1\n2\n3 2\n-2147483649 8\na.pgm b.pgm\n" + payload},
      {"forty digits", "M1\n2\n3 2\n16 1000000000000000000000000000000000000008\na b\n"},
      {"image name of 4096 characters", "M1\n2\n3 2\n16 8\n" + std::string(4096, 'i') + " b.pgm\n" + payload},
      {"reference name of 5000 characters", "M1\n2\n3 2\n16 8\na.pgm " + std::string(5000, 'r') + "\n" + payload},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("bad.map", c.bytes);
    const ReadResult r = Read(path);
    EXPECT_EQ(0, r.ok);
    EXPECT_EQ("Cannot read header of map file " + path + "\n", r.error);
  }
}

TEST(ReadMap, HostileSizesFailBeforeAnyAllocation) {
  struct Case { const char *name; const char *size; };
  // 46341 * 46341 = 2147488281 passes INT_MAX, and 65536 * 65536 = 2^32 would become 0 in 32 bits
  // and look like an empty map. At 12 bytes a node, 178956971 nodes need 2147483652 bytes, 5 too
  // many. Two negative sides have a positive product, so the sign must be checked on each side.
  const Case cases[] = {
      {"negative width", "-1 2"},
      {"negative height", "3 -2"},
      {"both at INT_MIN", "-2147483648 -2147483648"},
      {"node count past INT_MAX", "46341 46341"},
      {"node count wrapping to zero in 32 bits", "65536 65536"},
      {"bytes past INT_MAX", "178956971 1"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        dir.Write("big.map", std::string("M1\n2\n") + c.size + "\n0 0\na b\n" + std::string(64, 'x'));
    const ReadResult r = Read(path);
    EXPECT_EQ(0, r.ok);
    // Only the start and the end of the message are compared; the size quoted between them is left
    // open.
    EXPECT_EQ(0u, r.error.find("Invalid map size ")) << r.error;
    EXPECT_NE(std::string::npos, r.error.find(" in map file " + path + "\n")) << r.error;
  }
}

TEST(ReadMap, LargestSizeThatFitsIsAcceptedUpToThePayload) {
  // 178956970 x 12 = 2147483640 bytes: the size passes, the payload is short.
  TempDir dir;
  // The 24 bytes supplied are two nodes out of the 178956970 announced.
  const std::string path = dir.Write("big.map", "M1\n2\n178956970 1\n0 0\na b\n" + std::string(24, 'x'));
  const ReadResult r = Read(path);
  EXPECT_EQ(0, r.ok);
  // Either message is right: the block may or may not be granted here.
  EXPECT_TRUE(r.error == "Could not read map from file " + path + "\n" ||
              r.error == "Could not allocate space for map " + path + "\n")
      << r.error;
}

TEST(ReadMap, ReadsTheExampleMap) {
  TempDir dir;
  const std::vector<MapElement> grid = CountingGrid(6);
  const std::string header = ExampleHeader();
  // 3 + 2 + 4 + 5 + 12 bytes for the five lines; this pins the fixture itself before it is used to
  // judge the reader.
  ASSERT_EQ(26u, header.size());
  const std::string path = dir.Write("ex.map", header + PayloadBytes(grid));
  const ReadResult r = Read(path);
  // A fatal check, because the loop below reads through r.map, which stays null when nothing was
  // allocated.
  ASSERT_EQ(1, r.ok) << r.error;
  ExpectExampleValues(r);
  EXPECT_EQ("a.pgm", r.imgName);
  EXPECT_EQ("b.pgm", r.refName);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(map_fixture::SameBits(grid[i], r.map[i]));
  }
  std::free(r.map);
}

TEST(ReadMap, HeaderLayoutsReadLikeTheExample) {
  struct Case { const char *name; std::string header; };
  // After the magic line any white space separates items, including the CR that is refused next to
  // the magic and before the payload. Numbers are decimal whatever zeros lead them: 0008 is 8,
  // though as octal it would not be a number.
  const Case cases[] = {
      {"items spread over other lines", "M1\n2 3 2\n16 8 a.pgm\nb.pgm\n"},
      {"all on one line", "M1\n2 3 2 16 8 a.pgm b.pgm\n"},
      {"tabs, vertical tabs, form feeds, carriage returns", "M1\n\t2\v3\f2\r16  8\n\na.pgm\tb.pgm\n"},
      {"explicit plus signs and leading zeros", "M1\n+2\n003 +02\n16 0008\na.pgm b.pgm\n"},
      {"comment-like names are plain names", "M1\n2\n3 2\n16 8\n#a b\n"},
  };
  TempDir dir;
  const std::vector<MapElement> grid = CountingGrid(6);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("layout.map", c.header + PayloadBytes(grid));
    const ReadResult r = Read(path);
    ASSERT_EQ(1, r.ok) << r.error;
    ExpectExampleValues(r);
    // The last node matches only if the payload was started at the right byte; a start one byte
    // off would shift every float.
    EXPECT_TRUE(map_fixture::SameBits(grid[5], r.map[5]));
    std::free(r.map);
  }
}

TEST(ReadMap, ExtremeNumbersAndLongestNamesAreRead) {
  TempDir dir;
  const std::string img(4095, 'i'), ref(4095, 'r');
  // Each name has 4095 characters, the most that fits with a terminator, one fewer than the length
  // refused above. Level and offsets may take any int, and -0 reads as 0.
  const std::string path = dir.Write(
      "edge.map", "M1\n2147483647\n1 1\n-2147483648 -0\n" + img + " " + ref + "\n" +
                      PayloadBytes(CountingGrid(1)));
  const ReadResult r = Read(path);
  ASSERT_EQ(1, r.ok) << r.error;
  EXPECT_EQ(2147483647, r.level);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would give a wider type.
  EXPECT_EQ(-2147483647 - 1, r.offsetX);
  EXPECT_EQ(0, r.offsetY);
  EXPECT_EQ(img, r.imgName);
  EXPECT_EQ(ref, r.refName);
  std::free(r.map);
}

// The names still have to be parsed, since the payload starts behind them; only their delivery is
// dropped.
TEST(ReadMap, NullNameBuffersDropTheNames) {
  TempDir dir;
  const std::string path = dir.Write("ex.map", ExampleHeader() + PayloadBytes(CountingGrid(6)));
  const ReadResult r = Read(path, /*withNames=*/false);
  ASSERT_EQ(1, r.ok) << r.error;
  EXPECT_EQ(3, r.width);
  std::free(r.map);
}

// Six nodes take 6 * 12 = 72 bytes. With 71 the read fails; bytes after the 72nd are not looked
// at.
TEST(ReadMap, PayloadLength) {
  const std::string full = PayloadBytes(CountingGrid(6));
  struct Case { const char *name; std::string payload; bool ok; };
  const Case cases[] = {
      {"no payload", "", false},
      {"one byte short", full.substr(0, full.size() - 1), false},
      {"exact", full, true},
      {"extra bytes ignored", full + "trailing junk\n", true},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("p.map", ExampleHeader() + c.payload);
    const ReadResult r = Read(path);
    EXPECT_EQ(c.ok ? 1 : 0, r.ok);
    if (c.ok) {
      EXPECT_TRUE(map_fixture::SameBits(CountingGrid(6)[5], r.map[5]));
      std::free(r.map);
    } else {
      EXPECT_EQ("Could not read map from file " + path + "\n", r.error);
    }
  }
}

// malloc(0) may return null, so the non-null pointer is a promise of ReadMap: success always comes
// with a block that the caller can free.
TEST(ReadMap, ZeroNodeMapGivesAFreeableBlock) {
  TempDir dir;
  for (const char *size : {"0 0", "0 5", "7 0"}) {
    SCOPED_TRACE(size);
    const std::string path = dir.Write("z.map", std::string("M1\n1\n") + size + "\n0 0\na b\n");
    const ReadResult r = Read(path);
    ASSERT_EQ(1, r.ok) << r.error;
    EXPECT_EQ(0, r.width * r.height);
    EXPECT_NE(nullptr, r.map);
    std::free(r.map);
  }
}

TEST(ReadMap, OverlongFileNameIsShortenedInTheMessage) {
  // The path has 13 + 6000 + 4 = 6017 characters, more than the whole 4096-byte message buffer.
  const std::string path = "/nonexistent/" + std::string(6000, 'n') + ".map";
  const ReadResult r = Read(path);
  EXPECT_EQ(0, r.ok);
  EXPECT_LT(r.error.size(), 4096u);
  EXPECT_EQ(0u, r.error.find("Cannot open file /nonexistent/nnn"));
  // The end of the path is what gets cut, so the dots take the place of ".map".
  EXPECT_EQ("...\n", r.error.substr(r.error.size() - 4));
}

}  // namespace
