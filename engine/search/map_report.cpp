// map_report.cpp -- one fresh MapElement array per level for the callback, freed after it returns.
#include "map_report.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "host_memory.h"

namespace pairreg {

void ReportLevelMap(MapUpdateCallback callback, void *userData,
                    const MeshNode *map, int mapLevel, int w, int h) {
  const std::size_t nodes = (static_cast<std::size_t>(w) + 1) * (h + 1);
  // Freed even when the callback throws.
  const std::unique_ptr<MapElement, void (*)(void *)> elements(
      AllocateArrayOrDie<MapElement>(nodes, "the reported map"), std::free);
  for (std::size_t i = 0; i < nodes; ++i) {
    elements.get()[i].x = map[i].x;
    elements.get()[i].y = map[i].y;
    elements.get()[i].c = 1.0f;
  }
  callback(userData, elements.get(), mapLevel, w + 1, h + 1, 0, 0);
}

}  // namespace pairreg
