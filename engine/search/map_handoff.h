// map_handoff.h -- refines a level's node map into the next finer level's.
#ifndef PAIRREG_ENGINE_MAP_HANDOFF_H
#define PAIRREG_ENGINE_MAP_HANDOFF_H

#include "similarity_evaluator.h"

namespace pairreg {

// Fills `finer` ((2w + 1) x (2h + 1) nodes) from `coarse` ((w + 1) x (h + 1)
// nodes) by bilinear refinement: old nodes are kept, new ones sit midway
// between their neighbours, and every value is doubled because the unit of
// the finer level is half as long.
void RefineNodeMap(const MeshNode *coarse, int w, int h, MeshNode *finer);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_MAP_HANDOFF_H
