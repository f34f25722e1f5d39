// map_error.cpp -- where a map grid sends a point, and how far a map lies from the true deformation at its nodes.
#include <pairreg/demopair.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The cell of a grid axis that holds grid coordinate `f`, clamped to the
// grid's cells so that points beyond it extrapolate from the edge cell;
// returns the cell's first node and stores the fraction (outside [0, 1)
// when extrapolating).
int EdgeClampedCell(double f, int nodes, double *fraction) {
  const int cell = std::clamp(static_cast<int>(std::floor(f)), 0, nodes - 2);
  *fraction = f - cell;
  return cell;
}

}  // namespace

extern "C" void MapPositionAt(const MapElement *map, int level, int width, int height,
                              int offsetX, int offsetY, double x, double y, double *referenceX,
                              double *referenceY) {
  const double spacing = std::ldexp(1.0, level);
  double tx, ty;
  const int ix = EdgeClampedCell(x / spacing - offsetX, width, &tx);
  const int iy = EdgeClampedCell(y / spacing - offsetY, height, &ty);
  const MapElement &a00 = map[iy * width + ix], &a10 = map[iy * width + ix + 1];
  const MapElement &a01 = map[(iy + 1) * width + ix], &a11 = map[(iy + 1) * width + ix + 1];
  const double w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
  *referenceX = spacing * (w00 * a00.x + w10 * a10.x + w01 * a01.x + w11 * a11.x);
  *referenceY = spacing * (w00 * a00.y + w10 * a10.y + w01 * a01.y + w11 * a11.y);
}

extern "C" int CompareWithTruth(const MapElement *truth, int truthLevel, int truthWidth,
                                int truthHeight, int truthOffsetX, int truthOffsetY,
                                const MapElement *map, int level, int width, int height,
                                int offsetX, int offsetY, MapError *result, char *error) {
  if (width < 2 || height < 2) {
    std::snprintf(error, 4096, "A map of %d x %d nodes cannot be interpolated: it needs 2 x 2\n",
                  width, height);
    return 0;
  }
  if (truthWidth < 1 || truthHeight < 1) {
    std::snprintf(error, 4096, "The true map has no nodes\n");
    return 0;
  }
  const double spacing = std::ldexp(1.0, truthLevel);
  double sumSquares = 0.0, largest = 0.0;
  for (int j = 0; j < truthHeight; ++j)
    for (int i = 0; i < truthWidth; ++i) {
      const MapElement &node = truth[j * truthWidth + i];
      double rx, ry;
      MapPositionAt(map, level, width, height, offsetX, offsetY, (i + truthOffsetX) * spacing,
                    (j + truthOffsetY) * spacing, &rx, &ry);
      const double distance = std::hypot(rx - node.x * spacing, ry - node.y * spacing);
      sumSquares += distance * distance;
      largest = std::max(largest, distance);
    }
  result->nodes = truthWidth * truthHeight;
  result->rms = std::sqrt(sumSquares / result->nodes);
  result->largest = largest;
  return 1;
}
