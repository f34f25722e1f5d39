// spline_taps.h -- where a smooth map between mesh nodes reads its nodes: Catmull-Rom weights along one axis.
//
// The refinement models the map between nodes by a Catmull-Rom spline
// through the node values, not by bilinear interpolation: a smooth
// deformation then fits the nodes themselves, with no bias from curvature
// between them. Beyond the first and the last node the mesh continues
// along the curve (a made-up node), and its weight is folded onto the real
// nodes, so every tap names a real node and no node twice.
#ifndef PAIRREG_REFINE_SPLINE_TAPS_H
#define PAIRREG_REFINE_SPLINE_TAPS_H

#include <algorithm>

namespace pairreg {

struct AxisTaps {
  int count = 0;    // 2 to 4 distinct nodes
  int node[4] = {};
  double weight[4] = {};
};

// The taps of the point at fraction t (0 <= t <= 1) of cell `cell` (between
// nodes cell and cell + 1) on an axis of `nodes` nodes (at least 2).
inline void Fold(AxisTaps *taps, int slot, double w) { taps->weight[slot] += w; }

inline AxisTaps SplineTaps(int cell, double t, int nodes) {
  const double t2 = t * t, t3 = t2 * t;
  const double w[4] = {0.5 * (-t3 + 2 * t2 - t), 0.5 * (3 * t3 - 5 * t2 + 2),
                       0.5 * (-3 * t3 + 4 * t2 + t), 0.5 * (t3 - t2)};
  AxisTaps taps;
  if (cell >= 1 && cell + 2 < nodes) {  // four real nodes, nothing to fold
    taps.count = 4;
    for (int k = 0; k < 4; ++k) {
      taps.node[k] = cell - 1 + k;
      taps.weight[k] = w[k];
    }
    return taps;
  }
  // The nodes the cell reads, the made-up ones folded in: up to two on
  // each side, within the axis.
  const int first = std::max(0, std::min(cell - 1, nodes - 4));
  const int last = std::min(nodes - 1, std::max(cell + 2, 3));
  taps.count = last - first + 1;
  for (int k = 0; k < taps.count; ++k) taps.node[k] = first + k;
  // The made-up node continues the curve: quadratically through the three
  // nodes nearest the end (3 N0 - 3 N1 + N2), linearly when there are two.
  const bool quadratic = nodes >= 3;
  for (int k = 0; k < 4; ++k) {
    const int n = cell - 1 + k;
    if (n < 0 || n >= nodes) {
      const int end = n < 0 ? 0 : nodes - 1, step = n < 0 ? 1 : -1;
      if (quadratic) {
        Fold(&taps, end - first, 3 * w[k]);
        Fold(&taps, end + step - first, -3 * w[k]);
        Fold(&taps, end + 2 * step - first, w[k]);
      } else {
        Fold(&taps, end - first, 2 * w[k]);
        Fold(&taps, end + step - first, -w[k]);
      }
    } else {
      Fold(&taps, n - first, w[k]);
    }
  }
  return taps;
}

}  // namespace pairreg

#endif  // PAIRREG_REFINE_SPLINE_TAPS_H
