// map_mesh.cpp -- a map grid sampled at the level-6 nodes.
#include "map_mesh.h"

#include <algorithm>
#include <cmath>

namespace pairreg {

namespace {

constexpr int kCellPixels = 64;

// The grid cell holding `position` (in nodes), clamped to the edge cells
// so that a position beyond the grid extrapolates the nearest one.
int EdgeCell(double position, int nodes, double *fraction) {
  const int cell = std::max(0, std::min(static_cast<int>(std::floor(position)), nodes - 2));
  *fraction = position - cell;
  return cell;
}

}  // namespace

PixelMesh MeshFromMap(const MapElement *map, int level, int width, int height, int offsetX,
                      int offsetY, int imageWidth, int imageHeight) {
  PixelMesh mesh;
  mesh.spacing = kCellPixels;
  mesh.nodesX = imageWidth / kCellPixels + 1;
  mesh.nodesY = imageHeight / kCellPixels + 1;
  mesh.x.resize(static_cast<std::size_t>(mesh.nodesX) * mesh.nodesY);
  mesh.y.resize(mesh.x.size());
  const double unit = std::ldexp(1.0, level);
  for (int j = 0; j < mesh.nodesY; ++j)
    for (int i = 0; i < mesh.nodesX; ++i) {
      double tx, ty;
      const int ix = EdgeCell(i * kCellPixels / unit - offsetX, width, &tx);
      const int iy = EdgeCell(j * kCellPixels / unit - offsetY, height, &ty);
      const MapElement *row0 = map + static_cast<std::size_t>(iy) * width;
      const MapElement *row1 = row0 + width;
      const double x = (1 - ty) * ((1 - tx) * row0[ix].x + tx * row0[ix + 1].x) +
                       ty * ((1 - tx) * row1[ix].x + tx * row1[ix + 1].x);
      const double y = (1 - ty) * ((1 - tx) * row0[ix].y + tx * row0[ix + 1].y) +
                       ty * ((1 - tx) * row1[ix].y + tx * row1[ix + 1].y);
      mesh.x[static_cast<std::size_t>(j) * mesh.nodesX + i] = x * unit;
      mesh.y[static_cast<std::size_t>(j) * mesh.nodesX + i] = y * unit;
    }
  return mesh;
}

}  // namespace pairreg
