// map_correlation.h -- how well the full-resolution images agree when seen through a map grid.
#ifndef PAIRREG_PAIRALIGN_MAP_CORRELATION_H
#define PAIRREG_PAIRALIGN_MAP_CORRELATION_H

#include <pairreg/map_types.h>

// Pearson's correlation between the image's pixels and the reference seen
// through `map` (a grid of `level` with offsets 0, 0 spanning the image,
// width x height nodes), over the pixels whose mapped point lies inside
// the reference. The map is interpolated bilinearly and held at its edge
// nodes; the reference bilinearly between pixel centres, held at its edge
// pixels. Both images are `size` x `size`. Returns a value in [-1, 1], or
// NaN when fewer than half the pixels are valid or either side is flat.
double MapCorrelation(const unsigned char *image, const unsigned char *reference, int size,
                      const MapElement *map, int level, int width, int height);

#endif  // PAIRREG_PAIRALIGN_MAP_CORRELATION_H
