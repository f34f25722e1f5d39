// map_error.cpp -- where a map grid sends a point, and how far a map lies from the true deformation at its nodes.
#include <pairreg/demopair.h>

#include <cmath>
#include <cstdio>

#include "grid_cell.h"
#include "truth_nodes.h"

// Evaluates a map's node grid at any point by bilinear interpolation, and uses that to compare a
// map with a truth grid. Both comparison entry points end in the same call: the shorter one passes
// null as the leave-out array, the longer one bundles the truth's description into a TruthGrid and
// hands MeasureAtTruthNodes a callback that looks up the map. The look-up needs at least 2 x 2
// nodes; the comparison checks this first, while direct callers of MapPositionAt must ensure it
// themselves.
extern "C" void MapPositionAt(const MapElement *map, int level, int width, int height,
                              int offsetX, int offsetY, double x, double y, double *referenceX,
                              double *referenceY) {
  const double spacing = std::ldexp(1.0, level);
  double tx, ty;
  // Dividing by the spacing turns pixels into node units, and the offset is the index of the
  // grid's first node: at level 3 with offsetX 2, x = 28 gives 28 / 8 - 2 = 1.5, so in a grid at
  // least three nodes wide ix is 1 and tx is 0.5.
  const int ix = demopair::EdgeClampedCell(x / spacing - offsetX, width, &tx);
  const int iy = demopair::EdgeClampedCell(y / spacing - offsetY, height, &ty);
  const MapElement &a00 = map[iy * width + ix], &a10 = map[iy * width + ix + 1];
  const MapElement &a01 = map[(iy + 1) * width + ix], &a11 = map[(iy + 1) * width + ix + 1];
  // The weights sum to 1 even when tx or ty lies outside [0, 1]; some are then negative, which
  // continues the edge cell's surface. Node values are in units of the spacing, hence the scaling
  // of the sums.
  const double w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
  *referenceX = spacing * (w00 * a00.x + w10 * a10.x + w01 * a01.x + w11 * a11.x);
  *referenceY = spacing * (w00 * a00.y + w10 * a10.y + w01 * a01.y + w11 * a11.y);
}

extern "C" int CompareWithTruthLeavingOut(const MapElement *truth, int truthLevel,
                                          int truthWidth, int truthHeight, int truthOffsetX,
                                          int truthOffsetY, const unsigned char *leaveOut,
                                          const MapElement *map, int level, int width,
                                          int height, int offsetX, int offsetY,
                                          MapError *result, char *error) {
  if (width < 2 || height < 2) {
    std::snprintf(error, 4096, "A map of %d x %d nodes cannot be interpolated: it needs 2 x 2\n",
                  width, height);
    return 0;
  }
  const demopair::TruthGrid grid{truth, truthLevel, truthWidth, truthHeight, truthOffsetX, truthOffsetY, leaveOut};
  return demopair::MeasureAtTruthNodes(
      grid,
      [&](double x, double y, double *rx, double *ry) {
        MapPositionAt(map, level, width, height, offsetX, offsetY, x, y, rx, ry);
      },
      result, error);
}

extern "C" int CompareWithTruth(const MapElement *truth, int truthLevel, int truthWidth,
                                int truthHeight, int truthOffsetX, int truthOffsetY,
                                const MapElement *map, int level, int width, int height,
                                int offsetX, int offsetY, MapError *result, char *error) {
  return CompareWithTruthLeavingOut(truth, truthLevel, truthWidth, truthHeight, truthOffsetX,
                                    truthOffsetY, nullptr, map, level, width, height, offsetX,
                                    offsetY, result, error);
}
