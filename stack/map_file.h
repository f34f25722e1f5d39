// map_file.h -- a map file read whole, its failure said in one line.
#ifndef PAIRREG_STACK_MAP_FILE_H
#define PAIRREG_STACK_MAP_FILE_H

#include <string>

#include "finest_map.h"

// Reads the map at `path` into `map`. Returns "" or picfile's line.
std::string ReadMapFile(const std::string &path, FinestMap *map);

#endif  // PAIRREG_STACK_MAP_FILE_H
