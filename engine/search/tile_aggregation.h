// tile_aggregation.h -- adds the evaluator's per-tile sums into per-cell statistics.
#ifndef PAIRREG_ENGINE_TILE_AGGREGATION_H
#define PAIRREG_ENGINE_TILE_AGGREGATION_H

namespace pairreg {

// Sets cellStats (6 * w * h floats) to the sums of the 2 x 2 tiles of each
// cell, tiles taken in increasing index b = by * tilesX + bx, each added in
// float. A slot outside cellStats ends the process with
// "OUTOFBOUNDS <sweep>\n" through Error.
void AggregateTileSums(const float *tileSums, int tilesX, int tilesY, int w,
                       int h, float *cellStats, int sweep);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_TILE_AGGREGATION_H
