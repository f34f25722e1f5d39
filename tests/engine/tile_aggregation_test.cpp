// tile_aggregation_test.cpp -- tile sums gathered into cell statistics, and the bounds check.
#include "tile_aggregation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TileAggregation, EachCellSumsItsFourTiles) {
  const int w = 3, h = 2, tilesX = 6, tilesY = 4;
  std::vector<float> tiles(6 * tilesX * tilesY);
  for (int b = 0; b < tilesX * tilesY; ++b)
    for (int s = 0; s < 6; ++s) tiles[6 * b + s] = float(b * 10 + s);
  std::vector<float> cells(6 * w * h, 123.0f);  // stale values are cleared
  pairreg::AggregateTileSums(tiles.data(), tilesX, tilesY, w, h, cells.data(), 0);
  for (int cy = 0; cy < h; ++cy) {
    for (int cx = 0; cx < w; ++cx) {
      SCOPED_TRACE(testing::Message() << "cell " << cx << "," << cy);
      const int b00 = (2 * cy) * tilesX + 2 * cx;
      const int blocks[4] = {b00, b00 + 1, b00 + tilesX, b00 + tilesX + 1};
      for (int s = 0; s < 6; ++s) {
        float expected = 0.0f;
        for (int b : blocks) expected = tiles[6 * b + s] + expected;
        EXPECT_EQ(expected, cells[6 * (cy * w + cx) + s]);
      }
    }
  }
}

TEST(TileAggregationDeathTest, TileOutsideTheCellsStopsWithTheSweep) {
  // Six rows of tiles for a mesh two cells high: the fifth row has no cell.
  const int w = 1, h = 2;
  std::vector<float> tiles(6 * 2 * 6, 1.0f);
  std::vector<float> cells(6 * w * h);
  EXPECT_DEATH(pairreg::AggregateTileSums(tiles.data(), 2, 6, w, h, cells.data(), 7),
               "^OUTOFBOUNDS 7\n$");
}

}  // namespace
