// shrunk_map.cpp -- ShrunkMap: the original map sampled at the shrunk grid's nodes and scaled down with the images.
#include "shrunk_map.h"

#include <pairreg/demopair.h>

#include <cstddef>

namespace pictures {
namespace {

// The finest level whose spacing, times `factor`, stays within the
// original spacing; with a power-of-two factor the new nodes fall on old
// ones and the map is restated exactly.
int ShrunkLevel(int level, int factor) {
  int shrunk = 0;
  while (shrunk < level && (static_cast<long long>(factor) << (shrunk + 1)) <= (1LL << level))
    ++shrunk;
  return shrunk;
}

int NodesOver(int side, int spacing) { return (side + spacing - 1) / spacing + 1; }

}  // namespace

ShrunkMap::ShrunkMap(const MapGrid &map, int factor, int shrunkWidth, int shrunkHeight)
    : level_(ShrunkLevel(map.level, factor)),
      width_(NodesOver(shrunkWidth, 1 << level_)),
      height_(NodesOver(shrunkHeight, 1 << level_)),
      nodes_(static_cast<std::size_t>(width_) * height_) {
  // Full-size pixels between two new nodes, which is also the unit of
  // their values.
  const double step = static_cast<double>(factor) * (1 << level_);
  for (int j = 0; j < height_; ++j)
    for (int i = 0; i < width_; ++i) {
      double x, y;
      MapPositionAt(map.nodes, map.level, map.width, map.height, map.offsetX, map.offsetY,
                    i * step, j * step, &x, &y);
      nodes_[static_cast<std::size_t>(j) * width_ + i] = {static_cast<float>(x / step),
                                                          static_cast<float>(y / step), 1.0f};
    }
}

}  // namespace pictures
