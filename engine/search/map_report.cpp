// map_report.cpp -- one fresh MapElement array per level for the callback, freed after it returns.
#include "map_report.h"

#include <cstddef>
#include <cstdlib>

#include "host_memory.h"

namespace pairreg {

void ReportLevelMap(MapUpdateCallback callback, void *userData,
                    const MeshNode *map, int mapLevel, int w, int h) {
  const std::size_t nodes = (static_cast<std::size_t>(w) + 1) * (h + 1);
  MapElement *elements = AllocateArrayOrDie<MapElement>(nodes, "the reported map");
  for (std::size_t i = 0; i < nodes; ++i) {
    elements[i].x = map[i].x;
    elements[i].y = map[i].y;
    elements[i].c = 1.0f;
  }
  callback(userData, elements, mapLevel, w + 1, h + 1, 0, 0);
  std::free(elements);
}

}  // namespace pairreg
