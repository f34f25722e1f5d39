// map_cells.h -- the cells of a map grid as quads in the reference, extended beyond the grid by the edge cells' extrapolation.
#ifndef PAIRREG_WARP_MAP_CELLS_H
#define PAIRREG_WARP_MAP_CELLS_H

#include <pairreg/warp.h>

namespace warp {

struct Point {
  double x, y;
};

// The four corners of a cell as reference positions in full-resolution
// pixels: 00 top left, 10 top right, 01 bottom left, 11 bottom right.
struct Quad {
  Point p00, p10, p01, p11;
};

// A map grid seen as an endless row of cells. Cell (cx, cy) covers the
// moving image's square from ((cx + offsetX) * s, (cy + offsetY) * s) with
// side s = 2^level. Cells beyond the grid continue the bilinear function of
// the nearest edge cell, which is the same function a point lookup through
// the grid extrapolates with, so quads and point lookups agree everywhere.
class MapCells {
 public:
  // The grid must hold at least 2 x 2 nodes.
  explicit MapCells(const MapGrid &grid);

  double Spacing() const { return spacing_; }
  Quad CellQuad(long long cx, long long cy) const;

 private:
  Point Extrapolated(long long gx, long long gy, int baseX, int baseY) const;

  const MapGrid &grid_;
  double spacing_;
};

}  // namespace warp

#endif  // PAIRREG_WARP_MAP_CELLS_H
