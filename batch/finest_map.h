// finest_map.h -- the last map an aligner hands its callback, kept for writing once the aligner returns.
#ifndef PAIRREG_BATCH_FINEST_MAP_H
#define PAIRREG_BATCH_FINEST_MAP_H

#include <pairreg/map_types.h>
#include <pairreg/warp.h>

#include <vector>

struct FinestMap {
  std::vector<MapElement> nodes;
  int level = -1, width = 0, height = 0, offsetX = 0, offsetY = 0;

  // Copies a map the aligner hands over; each one replaces the one before.
  void Keep(const MapElement *map, int mapLevel, int mapWidth, int mapHeight, int mapOffsetX,
            int mapOffsetY) {
    nodes.assign(map, map + static_cast<std::size_t>(mapWidth) * mapHeight);
    level = mapLevel;
    width = mapWidth;
    height = mapHeight;
    offsetX = mapOffsetX;
    offsetY = mapOffsetY;
  }
  // Whether the aligner handed over any map at all.
  bool Empty() const { return level < 0; }
  MapGrid Grid() const { return {nodes.data(), level, width, height, offsetX, offsetY}; }
};

#endif  // PAIRREG_BATCH_FINEST_MAP_H
