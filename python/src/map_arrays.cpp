// map_arrays.cpp -- map grids to and from the arrays the Python layer keeps.
#include <cstring>

#include "bindings.h"

// Converts between map grids and the float arrays Python holds. GridOf only borrows, so the array
// must outlive the grid, while MapToPython copies and leaves its input to the caller. Both rely on
// a MapElement being three packed floats.
MapGrid GridOf(int level, int offsetX, int offsetY, const Nodes &nodes) {
  return {reinterpret_cast<const MapElement *>(nodes.data()),
          level,
          static_cast<int>(nodes.shape(1)),
          static_cast<int>(nodes.shape(0)),
          offsetX,
          offsetY};
}

MapTuple MapToPython(const MapElement *nodes, int level, int width, int height, int offsetX,
                     int offsetY) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<float> values(3 * count);
  // A grid of 9 x 9 nodes copies 81 elements into 243 floats; the sizes match only while a
  // MapElement is exactly three floats.
  std::memcpy(values.data(), nodes, sizeof(MapElement) * count);
  return nb::make_tuple(level, offsetX, offsetY,
                        ToNumpy(std::move(values), {static_cast<std::size_t>(height),
                                                    static_cast<std::size_t>(width), 3}));
}
