// map_correlation.h -- how well the full-resolution images agree when seen through a map grid.
#ifndef PAIRREG_PAIRALIGN_MAP_CORRELATION_H
#define PAIRREG_PAIRALIGN_MAP_CORRELATION_H

#include <pairreg/map_types.h>
#include <pairreg/refine.h>

// Pearson's correlation between the image's pixels and the reference seen
// through `map` (a grid of `level` with offsets 0, 0 spanning the image,
// width x height nodes), over the usable pixels whose mapped point lies
// inside the reference on usable texels (masks: 0 unusable). The map is
// interpolated bilinearly and held at its edge nodes; the reference
// bilinearly between pixel centres, held at its edge pixels. Returns a
// value in [-1, 1], or NaN when fewer than half the usable pixels count
// or either side is flat. Images of more than about a million pixels are
// sampled on a grid every few pixels, enough for a progress figure.
double MapCorrelation(const SectionImage &image, const SectionImage &reference,
                      const MapElement *map, int level, int width, int height);

#endif  // PAIRREG_PAIRALIGN_MAP_CORRELATION_H
