// map_handoff.cpp -- bilinear refinement of a node map with the unit halved.
#include "map_handoff.h"

#include <cstddef>

namespace pairreg {
namespace {

// One component of finer node (X, Y); `at(i, j)` reads coarse node (i, j).
template <typename At>
float RefinedValue(int X, int Y, At at) {
  const bool oddX = (X & 1) != 0;
  const bool oddY = (Y & 1) != 0;
  if (!oddX && !oddY) return 2.0f * at(X / 2, Y / 2);
  if (oddX && !oddY) return at((X + 1) / 2, Y / 2) + at((X - 1) / 2, Y / 2);
  if (!oddX && oddY) return at(X / 2, (Y + 1) / 2) + at(X / 2, (Y - 1) / 2);
  return 0.5f * (((at((X - 1) / 2, (Y - 1) / 2) + at((X + 1) / 2, (Y - 1) / 2)) +
                  at((X - 1) / 2, (Y + 1) / 2)) +
                 at((X + 1) / 2, (Y + 1) / 2));
}

}  // namespace

void RefineNodeMap(const MeshNode *coarse, int w, int h, MeshNode *finer) {
  const std::size_t coarseRow = static_cast<std::size_t>(w) + 1;
  const int finerNodesX = 2 * w + 1;
  const int finerNodesY = 2 * h + 1;
  auto atX = [&](int i, int j) { return coarse[j * coarseRow + i].x; };
  auto atY = [&](int i, int j) { return coarse[j * coarseRow + i].y; };
  for (int Y = 0; Y < finerNodesY; ++Y) {
    for (int X = 0; X < finerNodesX; ++X) {
      MeshNode &node = finer[static_cast<std::size_t>(Y) * finerNodesX + X];
      node.x = RefinedValue(X, Y, atX);
      node.y = RefinedValue(X, Y, atY);
    }
  }
}

}  // namespace pairreg
