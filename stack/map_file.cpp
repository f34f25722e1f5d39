// map_file.cpp -- picfile's map reader into a map that frees itself.
#include "map_file.h"

#include <pairreg/picfile.h>

#include <cstdlib>

#include "failure_reason.h"

// Reads a map through picfile's C interface into a FinestMap; the reader's buffer is freed right
// after Keep, and a failed read returns before the map is touched.
std::string ReadMapFile(const std::string &path, FinestMap *map) {
  MapElement *nodes = nullptr;
  int level, width, height, offsetX, offsetY;
  char error[4096];
  if (!ReadMap(path.c_str(), &nodes, &level, &width, &height, &offsetX, &offsetY, nullptr, nullptr,
               error))
    return OneLine(error);
  map->Keep(nodes, level, width, height, offsetX, offsetY);
  std::free(nodes);
  return "";
}
