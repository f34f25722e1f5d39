// spring_energy.h -- the mesh's spring term: edge lengths of each cell against their rest lengths.
#ifndef PAIRREG_ENGINE_SPRING_ENERGY_H
#define PAIRREG_ENGINE_SPRING_ENERGY_H

#include "similarity_evaluator.h"

namespace pairreg {

// The four edge lengths of cell (cx, cy) of a map with w + 1 nodes per row,
// in the order P00-P01, P01-P11, P11-P10, P10-P00.
void CellEdgeLengths(const MeshNode *map, int w, int cx, int cy,
                     float lengths[4]);

// Stores the edge lengths of every cell of a w x h mesh, cell c at 4c.
void ComputeRestLengths(const MeshNode *map, int w, int h, float *restLength);

// The spring energy of cell (cx, cy): ((d0^2 + d1^2) + d2^2) + d3^2 with
// d_k the edge's length minus its rest length, in float.
float CellSpringEnergy(const MeshNode *map, int w, int cx, int cy,
                       const float *restLength);

// Stores the spring energy of every cell of a w x h mesh in `spring`.
void ComputeSpringEnergies(const MeshNode *map, int w, int h,
                           const float *restLength, float *spring);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_SPRING_ENERGY_H
