// map_layout.h -- the on-disk form of map grid records and the size rule shared by the map reader and writer.
#ifndef PICFILE_MAP_LAYOUT_H
#define PICFILE_MAP_LAYOUT_H

#include <pairreg/map_types.h>

#include "size_check.h"

namespace picfile {

// Payload records are written and read as the bytes of MapElement in
// memory; the file format is three little-endian IEEE floats per node.
static_assert(sizeof(MapElement) == 12, "a map record is three floats, no padding");
static_assert(sizeof(float) == 4, "map records hold IEEE single-precision floats");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "map payloads are little-endian; a big-endian port must swap bytes");

// Stores the payload size width x height x 12 in `bytes` and returns true
// when both counts are non-negative and the size fits an int.
inline bool MapPayloadBytes(int width, int height, int &bytes) {
  int nodes = 0;
  return CheckedProduct(width, height, nodes) &&
         CheckedProduct(nodes, sizeof(MapElement), bytes);
}

}  // namespace picfile

#endif  // PICFILE_MAP_LAYOUT_H
