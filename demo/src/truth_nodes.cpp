// truth_nodes.cpp -- the distances from the true deformation at its nodes: root mean square, 95th percentile, largest.
#include "truth_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace demopair {

namespace {

// Nearest rank: the smallest distance that at least 95 % of them do not exceed.
double Percentile95(std::vector<double> distances) {
  // With 30 distances the rank is 28.5 rounded up, 29, so the answer sits at index 28. An empty
  // list would give rank 0 and a position before the start, so callers must pass at least one.
  const std::size_t rank = static_cast<std::size_t>(std::ceil(0.95 * distances.size()));
  const auto at = distances.begin() + (rank - 1);
  // Only the element at this rank needs its sorted place; the reordering touches just this
  // function's own copy.
  std::nth_element(distances.begin(), at, distances.end());
  return *at;
}

}  // namespace

bool MeasureAtTruthNodes(const TruthGrid &truth, const PositionAt &positionAt, MapError *result,
                         char *error) {
  if (truth.width < 1 || truth.height < 1) {
    std::snprintf(error, 4096, "The true map has no nodes\n");
    return false;
  }
  // Level 3, for example, puts nodes 8 pixels apart; with offsetX -1, node i = 2 then lies at x =
  // 8.
  const double spacing = std::ldexp(1.0, truth.level);
  std::vector<double> distances;
  distances.reserve(static_cast<std::size_t>(truth.width) * truth.height);
  int leftOut = 0;
  for (int j = 0; j < truth.height; ++j)
    for (int i = 0; i < truth.width; ++i) {
      if (truth.leaveOut != nullptr && truth.leaveOut[j * truth.width + i] != 0) {
        ++leftOut;
        continue;
      }
      const MapElement &node = truth.nodes[j * truth.width + i];
      double rx, ry;
      positionAt((i + truth.offsetX) * spacing, (j + truth.offsetY) * spacing, &rx, &ry);
      // The truth's node positions are in units of the spacing, so they are scaled to pixels
      // before the comparison.
      const double distance = std::hypot(rx - node.x * spacing, ry - node.y * spacing);
      distances.push_back(distance);
    }
  // Stopping here keeps SummariseDistances from dividing by zero nodes.
  if (distances.empty()) {
    std::snprintf(error, 4096, "All %d nodes of the true map are left out\n", leftOut);
    return false;
  }
  SummariseDistances(std::move(distances), leftOut, result);
  return true;
}

// Distances 3 and 4 give a root mean square of about 3.54, and 4 for both other figures.
void SummariseDistances(std::vector<double> distances, int leftOut, MapError *result) {
  double sumSquares = 0.0;
  for (double distance : distances) sumSquares += distance * distance;
  result->leftOut = leftOut;
  result->nodes = static_cast<int>(distances.size());
  result->rms = std::sqrt(sumSquares / result->nodes);
  result->largest = *std::max_element(distances.begin(), distances.end());
  // Comes last because it moves the distances away.
  result->p95 = Percentile95(std::move(distances));
}

}  // namespace demopair
