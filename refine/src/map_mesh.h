// map_mesh.h -- a map grid (the caller's start, or the search's last) brought to the refinement's level-6 mesh.
#ifndef PAIRREG_REFINE_MAP_MESH_H
#define PAIRREG_REFINE_MAP_MESH_H

#include <pairreg/map_types.h>

#include "mesh_refinement.h"

namespace pairreg {

// The level-6 mesh of a width x height image (multiples of 64) that the map grid (of `level`,
// width by height nodes, its first node at offset cells) gives: bilinear
// between nodes, extrapolated linearly from the nearest edge cell, in
// pixels. The grid needs at least 2 x 2 nodes.
PixelMesh MeshFromMap(const MapElement *map, int level, int width, int height, int offsetX,
                      int offsetY, int imageWidth, int imageHeight);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_MAP_MESH_H
