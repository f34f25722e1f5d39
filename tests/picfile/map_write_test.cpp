// map_write_test.cpp -- WriteMap: exact bytes, refusals before any file is touched, write failures, round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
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

// Checks the bytes WriteMap produces, the arguments it refuses and how it reports a failing file,
// then sends maps through WriteMap and ReadMap and compares the results. This helper fixes the
// level at 2 and the offsets at (16, 8), as in the example header, and returns the result with its
// message. The round trips call the library directly because they need other levels and offsets.
// An empty grid is passed as a null pointer, which is how the missing-grid case is made.
int Write(const std::string &path, const std::vector<MapElement> &grid, int width,
          int height, const char *img, const char *ref, int compression,
          std::string &message) {
  char error[4096] = "";
  const int ok = WriteMap(path.c_str(), grid.empty() ? nullptr : grid.data(), 2,
                          width, height, 16, 8, img, ref, compression, error);
  message = error;
  return ok;
}

float FloatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

TEST(WriteMap, WritesTheExampleBytes) {
  TempDir dir;
  const std::vector<MapElement> grid = CountingGrid(6);
  std::string message;
  ASSERT_EQ(1, Write(dir.File("ex.map"), grid, 3, 2, "a.pgm", "b.pgm", 0, message)) << message;
  EXPECT_EQ(ExampleHeader() + PayloadBytes(grid), dir.Read("ex.map"));
  // The header takes 26 bytes and the six nodes take 6 * 3 * 4 = 72, so nothing is padded or
  // appended.
  EXPECT_EQ(26u + 72u, dir.Read("ex.map").size());
}

TEST(WriteMap, RefusalsTouchNoFile) {
  const std::vector<MapElement> grid = CountingGrid(6);
  // Must outlive the table below, which keeps only a pointer to its characters. With 4096 of them
  // it is one character over the longest name that ReadMap takes back.
  const std::string longName(4096, 'n');
  struct Case {
    const char *name;
    int width, height;
    const char *img, *ref;
    int compression;
    const char *message;  // the file name follows where the message quotes it
    bool quotesFile;
  };
  const std::string namesRule = "characters without white space\n";
  const Case cases[] = {
      {"compression 1", 3, 2, "a.pgm", "b.pgm", 1, "WriteMap: unsupported compression method\n", false},
      {"compression -1", 3, 2, "a.pgm", "b.pgm", -1, "WriteMap: unsupported compression method\n", false},
      {"null image name", 3, 2, nullptr, "b.pgm", 0, "WriteMap: image names for map file ", true},
      {"empty reference name", 3, 2, "a.pgm", "", 0, "WriteMap: image names for map file ", true},
      {"space in a name", 3, 2, "a b.pgm", "b.pgm", 0, "WriteMap: image names for map file ", true},
      {"tab in a name", 3, 2, "a.pgm", "b\t.pgm", 0, "WriteMap: image names for map file ", true},
      {"line feed in a name", 3, 2, "a.pgm\n", "b.pgm", 0, "WriteMap: image names for map file ", true},
      {"name of 4096 characters", 3, 2, "a.pgm", longName.c_str(), 0, "WriteMap: image names for map file ", true},
      {"negative width", -3, 2, "a.pgm", "b.pgm", 0, "WriteMap: invalid map size -3 x 2 for map file ", true},
      {"bytes past INT_MAX", 178956971, 1, "a.pgm", "b.pgm", 0, "WriteMap: invalid map size 178956971 x 1 for map file ", true},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("refused.map");
    std::string message;
    // The grid has six nodes whatever size the row claims. A row claiming 178956971 nodes is
    // harmless only because the size is refused before any node is read.
    EXPECT_EQ(0, Write(path, grid, c.width, c.height, c.img, c.ref, c.compression, message));
    // A prefix match, since the path or a further explanation may follow the text in the table.
    EXPECT_EQ(0u, message.find(c.message)) << message;
    if (c.quotesFile) {
      EXPECT_NE(std::string::npos, message.find(path)) << message;
    }
    // Opening for writing would have created the file, so its absence shows that the arguments are
    // checked first. A map already stored under that name would likewise keep its contents.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(WriteMap, NullGridWithNodesIsRefused) {
  TempDir dir;
  const std::string path = dir.File("null.map");
  std::string message;
  // The braces make an empty vector, which the helper turns into null. It is refused because 3 x 2
  // needs six nodes; with no nodes a null grid is accepted, as the last test shows.
  EXPECT_EQ(0, Write(path, {}, 3, 2, "a.pgm", "b.pgm", 0, message));
  EXPECT_EQ("WriteMap: no map grid given for map file " + path + "\n", message);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteMap, UncreatableFileFailsWithOpenMessage) {
  TempDir dir;
  // The folders "no/such" do not exist, and the other arguments are valid, so only opening the
  // file can fail.
  const std::string path = dir.File("no/such/dir.map");
  std::string message;
  EXPECT_EQ(0, Write(path, CountingGrid(6), 3, 2, "a.pgm", "b.pgm", 0, message));
  EXPECT_EQ("Cannot open file " + path + " for writing\n", message);
}

TEST(WriteMap, FullDeviceFailsWithWriteMessage) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Small maps reach the device only when the stream is flushed on close.
  for (int nodes : {1, 100000}) {
    SCOPED_TRACE(nodes);
    std::string message;
    // /dev/full opens normally but answers writes with "no space left". One node gives 18 + 12 =
    // 30 bytes, which wait in the stream buffer until the close, while 100000 nodes give 1200000
    // bytes and reach the device earlier. Both must end in the same message, so the result of
    // closing counts too.
    EXPECT_EQ(0, Write("/dev/full", CountingGrid(nodes), nodes, 1, "a", "b", 0, message));
    EXPECT_EQ("Could not write to file /dev/full\n", message);
  }
}

TEST(MapRoundTrip, NodesNamesAndHeaderComeBackBitIdentical) {
  std::vector<MapElement> grid = CountingGrid(12);
  // NaNs of both signs, with and without payload bits, quiet and signalling
  // patterns, infinities, signed zeros and subnormals must survive unchanged.
  const std::uint32_t patterns[] = {0x7FC00000u, 0xFFC00001u, 0x7F800001u, 0x7FBFFFFFu,
                                    0x7F800000u, 0xFF800000u, 0x80000000u, 0x00000001u,
                                    0x807FFFFFu};
  for (std::size_t i = 0; i < sizeof patterns / sizeof patterns[0]; ++i) {
    // Node i receives pattern i in x, y or c by turns: pattern 0 goes to x of node 0, pattern 1 to
    // y of node 1, pattern 2 to c of node 2. This relies on the three floats lying next to each
    // other. The nine patterns fit in the twelve nodes of the 4 x 3 map.
    float *slot = &grid[i].x + (i % 3);
    *slot = FloatFromBits(patterns[i]);
  }
  const std::string img = "images/moving-" + std::string(4000, 'm') + ".tif";
  // The longest name that still fits a 4096-byte buffer with its terminator.
  const std::string ref = std::string(4095, 'r');
  TempDir dir;
  const std::string path = dir.File("round.map");
  char error[4096] = "";
  ASSERT_EQ(1, WriteMap(path.c_str(), grid.data(), 5, 4, 3, -7, 2147483647,
                        img.c_str(), ref.c_str(), 0, error)) << error;
  MapElement *back = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  std::vector<char> imgBack(4096), refBack(4096);
  ASSERT_EQ(1, ReadMap(path.c_str(), &back, &level, &width, &height, &offsetX,
                       &offsetY, imgBack.data(), refBack.data(), error)) << error;
  EXPECT_EQ(5, level);
  EXPECT_EQ(4, width);
  EXPECT_EQ(3, height);
  EXPECT_EQ(-7, offsetX);
  EXPECT_EQ(2147483647, offsetY);
  EXPECT_EQ(img, imgBack.data());
  EXPECT_EQ(ref, refBack.data());
  // Compared as bytes because float comparison would mislead in both directions: a NaN is unequal
  // to itself, and -0.0 equals 0.0 although the bits differ.
  EXPECT_EQ(0, std::memcmp(grid.data(), back, grid.size() * sizeof(MapElement)));
  // Node 0 got 0x7FC00000 in x, so this confirms that the NaN patterns really were in the grid
  // being compared.
  EXPECT_TRUE(std::isnan(back[0].x));
  std::free(back);
}

TEST(MapRoundTrip, ZeroNodeMapsAreWrittenAndReadBack) {
  TempDir dir;
  const std::string path = dir.File("empty.map");
  char error[4096] = "";
  ASSERT_EQ(1, WriteMap(path.c_str(), nullptr, 1, 0, 4, 0, 0, "a", "b", 0, error)) << error;
  // With width 0 the file ends after the header: 3 + 2 + 4 + 4 + 4 = 17 bytes and no payload.
  EXPECT_EQ("M1\n1\n0 4\n0 0\na b\n", dir.Read(path));
  MapElement *back = nullptr;
  // Width and height start at -1 so that the 0 read back cannot be confused with an output left
  // unset.
  int level = 0, width = -1, height = -1, offsetX = 0, offsetY = 0;
  ASSERT_EQ(1, ReadMap(path.c_str(), &back, &level, &width, &height, &offsetX,
                       &offsetY, nullptr, nullptr, error)) << error;
  EXPECT_EQ(0, width);
  EXPECT_EQ(4, height);
  std::free(back);
}

}  // namespace
