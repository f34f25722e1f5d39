// full_resolution_map.cpp -- a map found on images read at reduced scale, restated node by node for the full-resolution image.
#include <pairreg/refine.h>

#include <cmath>
#include <cstdlib>

#include "mesh_refinement.h"
#include "spline_map.h"

// Treats the map as a spline mesh in working pixels, evaluates it at each full-resolution node and
// converts the result back to grid units. The array comes from malloc and passes to the caller, to
// be released with free; on a failed allocation the result is null and the node counts stay
// unwritten.
extern "C" MapElement *FullResolutionMap(const MapElement *map, int level, int width, int height,
                                         int scale, int fullWidth, int fullHeight,
                                         int *fullNodesX, int *fullNodesY) {
  using pairreg::PixelMesh;
  PixelMesh mesh;
  mesh.nodesX = width;
  mesh.nodesY = height;
  mesh.spacing = 1 << level;
  for (int k = 0; k < width * height; ++k) {
    mesh.x.push_back(static_cast<double>(map[k].x) * mesh.spacing);
    mesh.y.push_back(static_cast<double>(map[k].y) * mesh.spacing);
  }
  const int across = SectionMapNodes(fullWidth, level), down = SectionMapNodes(fullHeight, level);
  auto *full = static_cast<MapElement *>(
      std::malloc(sizeof(MapElement) * static_cast<std::size_t>(across) * down));
  if (full == nullptr) return nullptr;
  // Full-resolution pixels per working pixel, and per unit of the grid.
  const double factor = std::ldexp(1.0, scale), unit = std::ldexp(1.0, level);
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) {
      double mx, my;
      // With level 6 and scale 2, node 3 stands at full pixel 192, so the spline is read at
      // working pixel 48; a position of 50 there becomes 50 * 4 / 64 = 3.125.
      pairreg::SplineMapAt(mesh, i * unit / factor, j * unit / factor, &mx, &my);
      MapElement &node = full[static_cast<std::size_t>(j) * across + i];
      node.x = static_cast<float>(mx * factor / unit);
      node.y = static_cast<float>(my * factor / unit);
      node.c = 1.0f;
    }
  *fullNodesX = across;
  *fullNodesY = down;
  return full;
}
