// map_fixture.h -- builds map file bytes and grids for the map tests.
#ifndef PAIRREG_TESTS_MAP_FIXTURE_H
#define PAIRREG_TESTS_MAP_FIXTURE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <pairreg/map_types.h>

namespace map_fixture {

// A grid whose every float is distinct, so a misplaced record shows.
inline std::vector<MapElement> CountingGrid(int nodes) {
  std::vector<MapElement> grid(static_cast<std::size_t>(nodes));
  for (int i = 0; i < nodes; ++i) {
    grid[i] = MapElement{0.5f + i, -0.25f * i, 1.0f + 0.125f * i};
  }
  return grid;
}

// The little-endian bytes of the grid, as a map file holds them.
inline std::string PayloadBytes(const std::vector<MapElement> &grid) {
  std::string bytes;
  for (const MapElement &node : grid) {
    for (float value : {node.x, node.y, node.c}) {
      std::uint32_t bits;
      std::memcpy(&bits, &value, 4);
      for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
      }
    }
  }
  return bytes;
}

// The header of the level 2, 3 x 2, offset (16, 8) map of a.pgm and b.pgm.
inline std::string ExampleHeader() { return "M1\n2\n3 2\n16 8\na.pgm b.pgm\n"; }

inline bool SameBits(const MapElement &a, const MapElement &b) {
  return std::memcmp(&a, &b, sizeof(MapElement)) == 0;
}

}  // namespace map_fixture

#endif  // PAIRREG_TESTS_MAP_FIXTURE_H
