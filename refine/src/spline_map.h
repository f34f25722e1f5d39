// spline_map.h -- the refined map at any point of the moving image: the Catmull-Rom spline through the mesh's nodes.
#ifndef PAIRREG_REFINE_SPLINE_MAP_H
#define PAIRREG_REFINE_SPLINE_MAP_H

#include <algorithm>

#include "mesh_refinement.h"
#include "spline_taps.h"

namespace pairreg {

// The reference position, in pixels, of the moving image's point (x, y).
inline void SplineMapAt(const PixelMesh &mesh, double x, double y, double *mx, double *my) {
  const double u = x / mesh.spacing, v = y / mesh.spacing;
  const int cx = std::min(std::max(static_cast<int>(u), 0), mesh.nodesX - 2);
  const int cy = std::min(std::max(static_cast<int>(v), 0), mesh.nodesY - 2);
  const AxisTaps tx = SplineTaps(cx, u - cx, mesh.nodesX);
  const AxisTaps ty = SplineTaps(cy, v - cy, mesh.nodesY);
  *mx = *my = 0.0;
  for (int l = 0; l < ty.count; ++l)
    for (int k = 0; k < tx.count; ++k) {
      const double w = tx.weight[k] * ty.weight[l];
      const std::size_t node = static_cast<std::size_t>(ty.node[l]) * mesh.nodesX + tx.node[k];
      *mx += w * mesh.x[node];
      *my += w * mesh.y[node];
    }
}

}  // namespace pairreg

#endif  // PAIRREG_REFINE_SPLINE_MAP_H
