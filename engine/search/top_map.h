// top_map.h -- resamples the caller's initial map into the one-cell mesh of the top level.
#ifndef PAIRREG_ENGINE_TOP_MAP_H
#define PAIRREG_ENGINE_TOP_MAP_H

#include <pairreg/map_types.h>

#include "similarity_evaluator.h"

namespace pairreg {

// Fills the 2 x 2 nodes of map level `topLevel` (row order (0,0), (1,0),
// (0,1), (1,1), in units of 2^topLevel pixels) with the images of the four
// image corners under the initial map of level `mapLevel`, offsets
// (offsetX, offsetY) and mapWidth x mapHeight nodes. A corner outside the
// grid is extrapolated linearly from the nearest edge cell. Only reads
// `initialMap`. Ends the process through Error when the map is null, has
// fewer than 2 nodes per row or column, or places a corner at a grid
// coordinate that is not finite or beyond +-2^24.
void InitialMapToTop(int topLevel, int mapLevel, int mapWidth, int mapHeight,
                     int offsetX, int offsetY, const MapElement *initialMap,
                     MeshNode top[4]);

// The same for every node of a mesh of `level` with nodesX x nodesY nodes,
// row-major: where a search starts below its top level.
void InitialMapToLevel(int level, int nodesX, int nodesY, int mapLevel, int mapWidth,
                       int mapHeight, int offsetX, int offsetY, const MapElement *initialMap,
                       MeshNode *nodes);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_TOP_MAP_H
