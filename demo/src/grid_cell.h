// grid_cell.h -- the cell of a sampled axis that holds a coordinate, the edge cells reaching on beyond the samples.
#ifndef PAIRREG_DEMOPAIR_GRID_CELL_H
#define PAIRREG_DEMOPAIR_GRID_CELL_H

#include <algorithm>
#include <cmath>

namespace demopair {

// The cell of an axis of `samples` samples (at least 2), one a unit apart,
// that holds the coordinate `f`, clamped to the axis's cells so that points
// beyond it extrapolate from the edge cell; returns the cell's first sample
// and stores the fraction (outside [0, 1) when extrapolating).
inline int EdgeClampedCell(double f, int samples, double *fraction) {
  const int cell = std::clamp(static_cast<int>(std::floor(f)), 0, samples - 2);
  *fraction = f - cell;
  return cell;
}

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_GRID_CELL_H
