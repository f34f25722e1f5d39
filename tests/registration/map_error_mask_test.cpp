// map_error_mask_test.cpp -- map errors that leave out the true nodes near a moving-image mask, in the library and in pairreg_map_error.
#include <pairreg/demopair.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <pairreg/picfile.h>

#include "program_run.h"
#include "temp_dir.h"

namespace {

using pairreg_test::RunToEnd;
using pairreg_test::TempDir;

// Level 6 puts the nodes 2^6 = 64 pixels apart, so five nodes a side stand at 0, 64, 128, 192 and
// 256. The last row and column lie one pixel past the final pixel, 255, and still count as nodes.
constexpr int kSide = 256;  // a level-6 truth of 5 x 5 nodes

// Coordinates are in node spacings, not pixels, so the identity has node (i, j) at exactly (i, j).
// Nodes go row by row: (i, j) is element j * nodes + i, which makes (2, 2) of a 5 x 5 map element
// 12.
std::vector<MapElement> Identity(int nodes) {
  std::vector<MapElement> map;
  for (int j = 0; j < nodes; ++j)
    for (int i = 0; i < nodes; ++i) map.push_back({float(i), float(j), 1.0f});
  return map;
}

// Usable everywhere but the pixel (100, 100), whose square [100, 101]^2
// lies 27 + 27 pixels from node (2, 2) at (128, 128), 36 + 27 from nodes
// (1, 2) and (2, 1), and 36 + 36 from node (1, 1).
std::vector<unsigned char> OnePixelMask() {
  std::vector<unsigned char> mask(kSide * kSide, 255);
  mask[100 * kSide + 100] = 0;
  return mask;
}

TEST(TruthNodesNearMask, MarksTheNodesWithinTheBandOfAnUnusablePixel) {
  struct Case { const char *name; double band; std::vector<int> near; };
  // The distances are Euclidean, to the nearest point of the pixel's square: 27 * sqrt(2) = 38.18
  // for node 12, sqrt(36^2 + 27^2) = 45 for nodes 7 and 11, and 36 * sqrt(2) = 50.91 for node 6.
  // The band of exactly 45 pins down that a node on its edge is marked.
  const Case cases[] = {
      {"short of the nearest", 38.0, {}},
      {"just reaching (2, 2)", 38.2, {12}},
      {"reaching (1, 2) and (2, 1) exactly", 45.0, {7, 11, 12}},
      {"short of (1, 1)", 50.9, {7, 11, 12}},
      {"reaching (1, 1)", 51.0, {6, 7, 11, 12}},
  };
  const std::vector<unsigned char> mask = OnePixelMask();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The result is one flag per node in row order, allocated for the caller, who releases it with
    // free.
    unsigned char *near = TruthNodesNearMask(6, 5, 5, 0, 0, mask.data(), kSide, kSide, c.band);
    ASSERT_NE(nullptr, near);
    std::vector<int> marked;
    for (int k = 0; k < 25; ++k)
      if (near[k]) marked.push_back(k);
    EXPECT_EQ(c.near, marked);
    std::free(near);
  }
}

// A map whose node (2, 2) is 32 pixels off: leaving that node out leaves
// no error, leaving others out leaves it whole.
TEST(CompareWithTruthLeavingOut, MeasuresOnlyTheNodesKept) {
  const std::vector<MapElement> truth = Identity(5);
  std::vector<MapElement> map = Identity(5);
  // Half a node spacing at level 6 is 0.5 * 64 = 32 pixels.
  map[12].x += 0.5f;
  // The field holds an x and a y displacement for each pixel, interleaved and in pixels. A patch
  // of 16 x 16 pixels around (128, 128) has x = 32, so sampling at node (2, 2) reads the same
  // error as the map, while the other nodes, at least 64 pixels away, read zero.
  std::vector<float> field(2 * kSide * kSide, 0.0f);
  for (int y = 120; y < 136; ++y)
    for (int x = 120; x < 136; ++x) field[2 * (y * kSide + x)] = 32.0f;
  struct Case { const char *name; std::vector<int> leftOut; double rms, largest; };
  // One error of 32 over n kept nodes gives an rms of 32 / sqrt(n): n is 25 with none left out and
  // 23 with two.
  const Case cases[] = {
      {"none", {}, 32.0 / 5.0, 32.0},
      {"the node off", {12}, 0.0, 0.0},
      {"two others", {0, 24}, 32.0 / std::sqrt(23.0), 32.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> leaveOut(25, 0);
    for (int k : c.leftOut) leaveOut[k] = 1;
    MapError ofMap, ofField;
    char error[4096];
    ASSERT_EQ(1, CompareWithTruthLeavingOut(truth.data(), 6, 5, 5, 0, 0, leaveOut.data(), map.data(),
                                            6, 5, 5, 0, 0, &ofMap, error)) << error;
    ASSERT_EQ(1, CompareFieldWithTruthLeavingOut(truth.data(), 6, 5, 5, 0, 0, leaveOut.data(),
                                                 field.data(), kSide, kSide, &ofField, error)) << error;
    // The map and the field describe the same error at the nodes, so both must meet the same
    // expectations.
    for (const MapError &result : {ofMap, ofField}) {
      EXPECT_EQ(25 - int(c.leftOut.size()), result.nodes);
      EXPECT_EQ(int(c.leftOut.size()), result.leftOut);
      EXPECT_NEAR(c.rms, result.rms, 1e-4);
      EXPECT_NEAR(c.largest, result.largest, 1e-4);
    }
  }
  // With no node kept there is nothing to average, so the comparison must fail with a message
  // instead of returning a zero error.
  const std::vector<unsigned char> all(25, 1);
  MapError result;
  char error[4096];
  EXPECT_EQ(0, CompareWithTruthLeavingOut(truth.data(), 6, 5, 5, 0, 0, all.data(), map.data(), 6, 5,
                                          5, 0, 0, &result, error));
  EXPECT_STREQ("All 25 nodes of the true map are left out\n", error);
}

// The program reads black as unusable and says how many nodes it left out;
// without a mask its line is as scripts parse it.
TEST(PairregMapError, LeavesOutTheNodesWithinTheBandOfTheMask) {
  TempDir dir;
  char error[4096];
  const std::vector<MapElement> truth = Identity(5);
  std::vector<MapElement> map = Identity(5);
  map[12].x += 0.5f;
  ASSERT_EQ(1, WriteMap(dir.File("truth.map").c_str(), truth.data(), 6, 5, 5, 0, 0, "image.pgm",
                        "reference.pgm", 0, error)) << error;
  ASSERT_EQ(1, WriteMap(dir.File("off.map").c_str(), map.data(), 6, 5, 5, 0, 0, "image.pgm",
                        "reference.pgm", 0, error)) << error;
  std::vector<unsigned char> bits(kSide / 8 * kSide, 0);
  // A PBM packs eight pixels to a byte, leftmost in the highest bit, and a set bit is black. Pixel
  // (100, 100) is in byte 100 * 32 + 12 = 3212, under the bit 0x80 >> 4 = 0x08.
  bits[100 * (kSide / 8) + 100 / 8] = 0x80 >> (100 % 8);
  ASSERT_EQ(1, WriteBitmap(dir.File("mask.pbm").c_str(), bits.data(), kSide, kSide, 0, error)) << error;

  struct Case { const char *name; std::vector<std::string> options; std::string line; };
  // The p95 stays 0 with one node off, since 24 of the 25 nodes, 96 percent, have no error. The
  // last case also gives the two options in the other order.
  const Case cases[] = {
      {"no mask", {}, "off.map: rms 6.400 px, p95 0.000 px, largest 32.000 px over 25 nodes\n"},
      {"a band short of every node", {"--mask", "mask.pbm", "--band", "38"},
       "off.map: rms 6.400 px, p95 0.000 px, largest 32.000 px over 25 nodes, 0 left out within 38 px of the mask\n"},
      {"a band over three nodes", {"--band", "45", "--mask", "mask.pbm"},
       "off.map: rms 0.000 px, p95 0.000 px, largest 0.000 px over 22 nodes, 3 left out within 45 px of the mask\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"truth.map", "off.map"});
    const auto run = RunToEnd(PAIRREG_MAP_ERROR_PROGRAM, args, dir.path().string());
    EXPECT_EQ(0, run.exitStatus) << run.err;
    EXPECT_EQ(c.line, run.out);
  }
  // Either option alone is a usage error, status 2, even though both maps could be compared
  // without a mask.
  const auto alone = RunToEnd(PAIRREG_MAP_ERROR_PROGRAM, {"--mask", "mask.pbm", "truth.map", "off.map"},
                              dir.path().string());
  EXPECT_EQ(2, alone.exitStatus);
  EXPECT_EQ("pairreg_map_error: --mask and --band go together\n"
            "Try 'pairreg_map_error --help' for more information.\n",
            alone.err);
}

}  // namespace
