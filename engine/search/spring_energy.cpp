// spring_energy.cpp -- per-cell edge lengths and spring energies of a node map.
#include "spring_energy.h"

#include <cmath>
#include <cstddef>

namespace pairreg {
namespace {

float EdgeLength(const MeshNode &from, const MeshNode &to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void CellEdgeLengths(const MeshNode *map, int w, int cx, int cy,
                     float lengths[4]) {
  const std::size_t row = static_cast<std::size_t>(w) + 1;
  // The first digit is the step in x, the second the step in y.
  const MeshNode &p00 = map[cy * row + cx];
  const MeshNode &p10 = map[cy * row + cx + 1];
  const MeshNode &p01 = map[(cy + 1) * row + cx];
  const MeshNode &p11 = map[(cy + 1) * row + cx + 1];
  // The edges run once round the cell. Rest lengths are stored in this same order, so a change
  // here must apply to both.
  lengths[0] = EdgeLength(p00, p01);
  lengths[1] = EdgeLength(p01, p11);
  lengths[2] = EdgeLength(p11, p10);
  lengths[3] = EdgeLength(p10, p00);
}

void ComputeRestLengths(const MeshNode *map, int w, int h, float *restLength) {
  for (int cy = 0; cy < h; ++cy) {
    for (int cx = 0; cx < w; ++cx) {
      const std::size_t cell = static_cast<std::size_t>(cy) * w + cx;
      CellEdgeLengths(map, w, cx, cy, restLength + 4 * cell);
    }
  }
}

// Compares lengths only, so shifting or turning a cell costs nothing beyond rounding. A unit cell
// stretched to 1.5 in x has differences 0, 0.5, 0, 0.5 and energy 0.5.
float CellSpringEnergy(const MeshNode *map, int w, int cx, int cy,
                       const float *restLength) {
  float lengths[4];
  CellEdgeLengths(map, w, cx, cy, lengths);
  const float *rest = restLength + 4 * (static_cast<std::size_t>(cy) * w + cx);
  const float d0 = lengths[0] - rest[0];
  const float d1 = lengths[1] - rest[1];
  const float d2 = lengths[2] - rest[2];
  const float d3 = lengths[3] - rest[3];
  // The grouping matters, as float sums added in another order can differ in their last bits.
  return ((d0 * d0 + d1 * d1) + d2 * d2) + d3 * d3;
}

void ComputeSpringEnergies(const MeshNode *map, int w, int h,
                           const float *restLength, float *spring) {
  // An inner edge belongs to two cells and counts in both. Keeping one value per cell lets
  // DecideMoves exchange just the cells around a node.
  for (int cy = 0; cy < h; ++cy) {
    for (int cx = 0; cx < w; ++cx) {
      spring[static_cast<std::size_t>(cy) * w + cx] =
          CellSpringEnergy(map, w, cx, cy, restLength);
    }
  }
}

}  // namespace pairreg
