// map_displacement.h -- how far a registration moved the map: the RMS node distance from the initial map.
#ifndef PAIRREG_BATCH_MAP_DISPLACEMENT_H
#define PAIRREG_BATCH_MAP_DISPLACEMENT_H

#include <pairreg/warp.h>

// The root mean square distance, in full-resolution pixels, between the
// reference positions `found` and `initial` give at `found`'s nodes
// (`initial` interpolated there, extrapolated beyond its grid). NaN when it
// cannot be measured. `initial` needs at least 2 x 2 nodes.
double RmsNodeDisplacement(const MapGrid &found, const MapGrid &initial);

#endif  // PAIRREG_BATCH_MAP_DISPLACEMENT_H
