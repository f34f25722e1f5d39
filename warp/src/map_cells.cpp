// map_cells.cpp -- the reference quad of any cell, inside the grid or extrapolated beyond it.
#include "map_cells.h"

#include <algorithm>
#include <cmath>

namespace warp {

MapCells::MapCells(const MapGrid &grid) : grid_(grid), spacing_(std::ldexp(1.0, grid.level)) {}

// The value at grid node (gx, gy) of the bilinear function of the grid cell
// whose top-left node is (baseX, baseY); the node may lie outside that cell.
Point MapCells::Extrapolated(long long gx, long long gy, int baseX, int baseY) const {
  const double tx = static_cast<double>(gx - baseX), ty = static_cast<double>(gy - baseY);
  const MapElement *row = grid_.nodes + static_cast<long long>(baseY) * grid_.width + baseX;
  const MapElement &a00 = row[0], &a10 = row[1];
  const MapElement &a01 = row[grid_.width], &a11 = row[grid_.width + 1];
  const double w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
  return {spacing_ * (w00 * a00.x + w10 * a10.x + w01 * a01.x + w11 * a11.x),
          spacing_ * (w00 * a00.y + w10 * a10.y + w01 * a01.y + w11 * a11.y)};
}

Quad MapCells::CellQuad(long long cx, long long cy) const {
  // A bilinear function is reproduced exactly by bilinear interpolation
  // between its values at any rectangle's corners, so a cell beyond the grid
  // is the quad of the edge cell's function at its own corners.
  const int baseX = static_cast<int>(std::clamp<long long>(cx, 0, grid_.width - 2));
  const int baseY = static_cast<int>(std::clamp<long long>(cy, 0, grid_.height - 2));
  return {Extrapolated(cx, cy, baseX, baseY), Extrapolated(cx + 1, cy, baseX, baseY),
          Extrapolated(cx, cy + 1, baseX, baseY), Extrapolated(cx + 1, cy + 1, baseX, baseY)};
}

}  // namespace warp
