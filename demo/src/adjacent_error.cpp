// adjacent_error.cpp -- the distances between where a stack puts the specimen positions two neighbouring sections share.
#include "adjacent_error.h"

#include <cmath>

#include "grid_cell.h"

namespace demopair {

namespace {

// Whether the truth cell holding image position (x, y) has four seen nodes,
// so that the truth there is trusted as much as at a measured node.
bool InSeenCell(const LoadedSection &section, double x, double y) {
  const MapGrid &truth = section.truth;
  double tx, ty;
  const int i = EdgeClampedCell(x / truth.Spacing() - truth.offsetX, truth.width, &tx);
  const int j = EdgeClampedCell(y / truth.Spacing() - truth.offsetY, truth.height, &ty);
  for (int dj = 0; dj <= 1; ++dj)
    for (int di = 0; di <= 1; ++di)
      if (!section.pairs[(j + dj) * truth.width + i + di].seen) return false;
  return true;
}

void OneWay(const LoadedSection &from, const LoadedSection &to, const SharedMap &shared,
            std::vector<double> *distances) {
  for (const NodePair &pair : from.pairs) {
    double x, y;
    if (!pair.seen || !to.truth.ImagePositionOf(pair.truthX, pair.truthY, &x, &y) || !InSeenCell(to, x, y))
      continue;
    double mapX, mapY, fromX, fromY, toX, toY;
    to.map.PositionAt(x, y, &mapX, &mapY);
    shared.At(pair.mapX, pair.mapY, &fromX, &fromY);
    shared.At(mapX, mapY, &toX, &toY);
    distances->push_back(std::hypot(fromX - toX, fromY - toY));
  }
}

}  // namespace

void AdjacentDistances(const LoadedSection &a, const LoadedSection &b, const SharedMap &shared,
                       std::vector<double> *distances) {
  OneWay(a, b, shared, distances);
  OneWay(b, a, shared, distances);
}

}  // namespace demopair
