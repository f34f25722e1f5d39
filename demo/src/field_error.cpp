// field_error.cpp -- how far a dense displacement field lies from the true deformation at the truth's nodes.
#include <pairreg/demopair.h>

#include <cstddef>
#include <cstdio>

#include "grid_cell.h"
#include "truth_nodes.h"

namespace {

// The field's sample (x, y) stands at the pixel centre (x + 0.5, y + 0.5).
void FieldPositionAt(const float *field, int width, int height, double x, double y,
                     double *referenceX, double *referenceY) {
  double tx, ty;
  // Subtracting 0.5 turns a position into sample units: x = 10.5 is the centre of pixel 10 and so
  // falls exactly on sample 10, with no share from its neighbour.
  const int ix = demopair::EdgeClampedCell(x - 0.5, width, &tx);
  const int iy = demopair::EdgeClampedCell(y - 0.5, height, &ty);
  // Two floats per pixel, dx then dy, in row order. The neighbours at ix + 1 and iy + 1 are read
  // as well, so the cell must start no later than the second last column and row.
  const float *a00 = field + 2 * (static_cast<std::size_t>(iy) * width + ix);
  const float *a10 = a00 + 2, *a01 = a00 + 2 * static_cast<std::size_t>(width), *a11 = a01 + 2;
  // Bilinear weights, which sum to 1: tx = 0.25 and ty = 0.5 give 0.375, 0.125, 0.375 and 0.125.
  const double w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
  *referenceX = x + w00 * a00[0] + w10 * a10[0] + w01 * a01[0] + w11 * a11[0];
  *referenceY = y + w00 * a00[1] + w10 * a10[1] + w01 * a01[1] + w11 * a11[1];
}

}  // namespace

extern "C" int CompareFieldWithTruthLeavingOut(const MapElement *truth, int truthLevel,
                                               int truthWidth, int truthHeight, int truthOffsetX,
                                               int truthOffsetY, const unsigned char *leaveOut,
                                               const float *field, int width, int height,
                                               MapError *result, char *error) {
  // Interpolation needs two samples along each axis, so a thinner field is refused before any node
  // is measured.
  if (width < 2 || height < 2) {
    std::snprintf(error, 4096,
                  "A displacement field of %d x %d pixels cannot be interpolated: it needs 2 x 2\n",
                  width, height);
    return 0;
  }
  const demopair::TruthGrid grid{truth, truthLevel, truthWidth, truthHeight, truthOffsetX, truthOffsetY, leaveOut};
  return demopair::MeasureAtTruthNodes(
      grid,
      [&](double x, double y, double *rx, double *ry) {
        // The lambda is all that is particular to a dense field; the comparison itself is left to
        // MeasureAtTruthNodes.
        FieldPositionAt(field, width, height, x, y, rx, ry);
      },
      result, error);
}

extern "C" int CompareFieldWithTruth(const MapElement *truth, int truthLevel, int truthWidth,
                                     int truthHeight, int truthOffsetX, int truthOffsetY,
                                     const float *field, int width, int height, MapError *result,
                                     char *error) {
  // Passes a null `leaveOut`, so both entry points share the same checks and measurement.
  return CompareFieldWithTruthLeavingOut(truth, truthLevel, truthWidth, truthHeight, truthOffsetX,
                                         truthOffsetY, nullptr, field, width, height, result,
                                         error);
}
