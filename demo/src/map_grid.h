// map_grid.h -- a map file's grid of nodes read into memory: where it sends an image position, and which image position it sends to a given one.
#ifndef PAIRREG_DEMOPAIR_MAP_GRID_H
#define PAIRREG_DEMOPAIR_MAP_GRID_H

#include <cstdlib>
#include <memory>
#include <string>

#include <pairreg/map_types.h>

namespace demopair {

struct MapGrid {
  struct FreeNodes {
    void operator()(MapElement *nodes) const { std::free(nodes); }
  };
  std::unique_ptr<MapElement, FreeNodes> nodes;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;

  // False with one line in `error`.
  bool Read(const std::string &path, char *error);
  double Spacing() const;
  // The image position of node (i, j), pixels.
  double NodeX(int i) const { return (i + offsetX) * Spacing(); }
  double NodeY(int j) const { return (j + offsetY) * Spacing(); }
  // The nodes' reach over the image: from 0 to these, pixels.
  double Right() const { return NodeX(width - 1); }
  double Bottom() const { return NodeY(height - 1); }
  const MapElement &Node(int i, int j) const { return nodes.get()[j * width + i]; }

  // Where the map sends the image position (x, y), pixels: bilinear,
  // extrapolated beyond the nodes.
  void PositionAt(double x, double y, double *mx, double *my) const;
  // The image position the map sends to (mx, my), found by Newton's method
  // on the bilinear map; false unless it lies within the nodes' reach.
  bool ImagePositionOf(double mx, double my, double *x, double *y) const;
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_MAP_GRID_H
