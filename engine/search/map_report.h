// map_report.h -- hands a level's refined map to the caller's callback.
#ifndef PAIRREG_ENGINE_MAP_REPORT_H
#define PAIRREG_ENGINE_MAP_REPORT_H

#include <pairreg/map_types.h>

#include "similarity_evaluator.h"

namespace pairreg {

// Copies the (w + 1) x (h + 1) nodes of map level `mapLevel` into a new
// MapElement array (c = 1.0), calls `callback` with it (width w + 1,
// height h + 1, offsets 0, 0) and frees the array when it returns.
void ReportLevelMap(MapUpdateCallback callback, void *userData,
                    const MeshNode *map, int mapLevel, int w, int h);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_MAP_REPORT_H
