// search_fixtures.h -- inputs for the search tests: images, initial maps and a recording callback.
#ifndef PAIRREG_TESTS_ENGINE_SEARCH_FIXTURES_H
#define PAIRREG_TESTS_ENGINE_SEARCH_FIXTURES_H

#include <pairreg/map_types.h>

#include <vector>

#include "similarity_evaluator.h"

namespace pairreg_test {

// An identity map of `nodes` x `nodes` nodes with the given offsets and c.
inline std::vector<MapElement> IdentityMap(int nodes, int offsetX = 0,
                                           int offsetY = 0, float c = 0.5f) {
  std::vector<MapElement> map;
  for (int j = 0; j < nodes; ++j) {
    for (int i = 0; i < nodes; ++i) {
      map.push_back({static_cast<float>(i + offsetX), static_cast<float>(j + offsetY), c});
    }
  }
  return map;
}

// An identity mesh of w x h cells: node (i, j) holds (i, j).
inline std::vector<pairreg::MeshNode> IdentityMesh(int w, int h) {
  std::vector<pairreg::MeshNode> map;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) map.push_back({float(i), float(j)});
  return map;
}

// A side x side image of a smooth, non-flat pattern.
inline std::vector<unsigned char> PatternImage(int side) {
  std::vector<unsigned char> pixels(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      pixels[static_cast<size_t>(y) * side + x] =
          static_cast<unsigned char>((x * 7 + y * 13 + (x * y) % 29) & 0xff);
    }
  }
  return pixels;
}

// One call of the map update callback, with a copy of the map.
struct ReportedMap {
  void *userData;
  int level, width, height, offsetX, offsetY;
  std::vector<MapElement> nodes;
};

// The callback: appends to the std::vector<ReportedMap> passed as user data.
inline void RecordMap(void *userData, MapElement *map, int level, int width,
                      int height, int offsetX, int offsetY) {
  auto *reports = static_cast<std::vector<ReportedMap> *>(userData);
  reports->push_back({userData, level, width, height, offsetX, offsetY,
                      std::vector<MapElement>(map, map + width * height)});
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_ENGINE_SEARCH_FIXTURES_H
