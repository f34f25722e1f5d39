// tile_aggregation.cpp -- tile sums into cell statistics, checked against the statistics' bounds.
#include "tile_aggregation.h"

#include <cstddef>
#include <cstring>

#include "correlation.h"
#include "fatal.h"

namespace pairreg {

// Clears the cell statistics, then walks the tiles row by row and adds each tile's sums into the
// cell that covers it.
void AggregateTileSums(const float *tileSums, int tilesX, int tilesY, int w,
                       int h, float *cellStats, int sweep) {
  const long long slots = static_cast<long long>(kStatCount) * w * h;
  std::memset(cellStats, 0, static_cast<std::size_t>(slots) * sizeof(float));
  for (int by = 0; by < tilesY; ++by) {
    for (int bx = 0; bx < tilesX; ++bx) {
      const long long block = static_cast<long long>(by) * tilesX + bx;
      // Integer halving maps two tile columns and two tile rows to one cell: with w = 4, tile (5,
      // 2) goes to cell 1 * 4 + 2 = 6.
      const long long cell = static_cast<long long>(by / 2) * w + bx / 2;
      const long long slot = kStatCount * cell;
      // Tested before the slot is touched, for its last float as well as its first.
      if (slot < 0 || slot + kStatCount > slots) Error("OUTOFBOUNDS %d\n", sweep);
      const float *tile = tileSums + kStatCount * block;
      float *stats = cellStats + slot;
      for (int s = 0; s < kStatCount; ++s) stats[s] = tile[s] + stats[s];
    }
  }
}

}  // namespace pairreg
