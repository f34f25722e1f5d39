// top_map.cpp -- the initial map's images of the four image corners, the top level's mesh.
#include "top_map.h"

#include <cmath>
#include <cstddef>

#include "fatal.h"

namespace pairreg {
namespace {

// Grid coordinates beyond this would overflow the cell index or make the
// clamping below walk for ages; no sensible initial map comes near it.
constexpr float kGridCoordinateLimit = 16777216.0f;  // 2^24

struct CellPosition {
  int index;       // first node of the cell
  float fraction;  // position within it; outside [0, 1) extrapolates
};

CellPosition ClampedCell(float gridCoordinate, int nodes) {
  if (!(std::fabs(gridCoordinate) <= kGridCoordinateLimit)) {
    Error("The initial map does not reach the image: grid coordinate %g is "
          "out of range.\n",
          static_cast<double>(gridCoordinate));
  }
  CellPosition cell;
  cell.index = static_cast<int>(std::floor(gridCoordinate));
  cell.fraction = gridCoordinate - static_cast<float>(cell.index);
  // Step by whole cells so the fraction carries the distance beyond the
  // edge cell and the interpolation below extrapolates.
  while (cell.index < 0) {
    cell.index += 1;
    cell.fraction -= 1.0f;
  }
  while (cell.index >= nodes - 1) {
    cell.index -= 1;
    cell.fraction += 1.0f;
  }
  return cell;
}

// Bilinear in double over the cell's four nodes, rounded to float.
float Interpolate(float a00, float a10, float a01, float a11, float tx,
                  float ty) {
  const double dx = tx;
  const double dy = ty;
  const double value = static_cast<double>(a00) * (1.0 - dx) * (1.0 - dy) +
                       static_cast<double>(a10) * dx * (1.0 - dy) +
                       static_cast<double>(a01) * (1.0 - dx) * dy +
                       static_cast<double>(a11) * dx * dy;
  return static_cast<float>(value);
}

}  // namespace

void InitialMapToLevel(int level, int nodesX, int nodesY, int mapLevel, int mapWidth,
                       int mapHeight, int offsetX, int offsetY, const MapElement *initialMap,
                       MeshNode *nodes) {
  if (initialMap == nullptr) Error("The initial map is missing (null pointer).\n");
  if (mapWidth < 2 || mapHeight < 2) {
    Error("The initial map needs at least 2 x 2 nodes; it has %d x %d.\n",
          mapWidth, mapHeight);
  }
  const float sIn = std::ldexp(1.0f, mapLevel);
  const float sLevel = std::ldexp(1.0f, level);
  const std::size_t row = static_cast<std::size_t>(mapWidth);
  for (int Y = 0; Y < nodesY; ++Y)
    for (int X = 0; X < nodesX; ++X) {
      const float fx = static_cast<float>(X) * sLevel / sIn - static_cast<float>(offsetX);
      const float fy = static_cast<float>(Y) * sLevel / sIn - static_cast<float>(offsetY);
      const CellPosition cx = ClampedCell(fx, mapWidth);
      const CellPosition cy = ClampedCell(fy, mapHeight);
      const MapElement *a00 = initialMap + static_cast<std::size_t>(cy.index) * row + cx.index;
      const MapElement *a10 = a00 + 1;
      const MapElement *a01 = a00 + row;
      const MapElement *a11 = a01 + 1;
      const float x = Interpolate(a00->x, a10->x, a01->x, a11->x, cx.fraction, cy.fraction);
      const float y = Interpolate(a00->y, a10->y, a01->y, a11->y, cx.fraction, cy.fraction);
      MeshNode &node = nodes[static_cast<std::size_t>(Y) * nodesX + X];
      node.x = x * sIn / sLevel;
      node.y = y * sIn / sLevel;
    }
}

void InitialMapToTop(int topLevel, int mapLevel, int mapWidth, int mapHeight,
                     int offsetX, int offsetY, const MapElement *initialMap,
                     MeshNode top[4]) {
  InitialMapToLevel(topLevel, 2, 2, mapLevel, mapWidth, mapHeight, offsetX, offsetY, initialMap,
                    top);
}

}  // namespace pairreg
