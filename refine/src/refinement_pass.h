// refinement_pass.h -- one pass of the refinement over the moving image: per cell, the Gauss-Newton sums of its pixels.
#ifndef PAIRREG_REFINE_REFINEMENT_PASS_H
#define PAIRREG_REFINE_REFINEMENT_PASS_H

#include <array>
#include <vector>

#include "float_plane.h"
#include "mesh_refinement.h"
#include "row_sums.h"
#include "spline_taps.h"

namespace pairreg {

constexpr int kMaxSlots = kMaxTaps * kMaxTaps;

struct CellSums {
  int slots = 0;
  int node[kMaxSlots] = {};
  // Per slot pair: xx, xy, yy of w_s w_s' g g^T (full, both orders).
  std::array<double, kMaxSlots * kMaxSlots * 3> h{};
  std::array<double, kMaxSlots * 2> g{};  // per slot: w_s e g
  double squares = 0.0;                    // sum of w e^2
  double outside = 0.0;                    // what the pixels mapped off the reference cost
  double offReference = 0.0;               // the weight of those pixels
  // For the gain and offset: the weight of the valid pixels and the
  // weighted moments of r and m.
  double n = 0.0, r = 0.0, m = 0.0, rr = 0.0, rm = 0.0;
};

struct Intensity {
  double gain = 1.0, offset = 0.0;
};

// What a pixel mapped off the reference costs, once the descent's start is known.
struct Leaving {
  const PixelMesh *start = nullptr;  // null: nothing yet
  double typical = 0.0;              // mean squared residual at the start
};

// Fills one CellSums per cell (row-major, (nodesX - 1) by (nodesY - 1)).
// Each cell is summed in a fixed order on its own, so the sums never
// depend on which thread ran which row of cells.
class Pass {
 public:
  enum Mode {
    kMoments,   // only what the gain and offset fit needs
    kGradient,  // all but the curvature h, copied from `curvature`
    kFull,      // everything
  };
  Pass(const RefinementImages &images, const PixelMesh &mesh, Intensity intensity,
       const Leaving &leaving, Mode mode, const std::vector<CellSums> *curvature,
       RowSumsFunction rowSums, std::vector<CellSums> *cells);

  // All cells of one row of cells.
  void Row(int cy);

 private:
  void Cell(int cx, int cy, const AxisTaps *yTaps);
  static void MirrorCurvature(CellSums *sums);
  // The x taps' weights at each pixel of a cell, and their pairs' products.
  struct CellTaps {
    int count = 0;
    int node[kMaxTaps] = {};
    double weight[kMaxTaps][kMaxCellPixels];
    double pair[kMaxTapPairs][kMaxCellPixels];
  };
  // A cell's curvature sums per y tap pair and x tap pair, summed row
  // after row as the slot pairs' sums would be.
  using TapPairSums = double[kMaxTapPairs][kMaxTapPairs][3];
  void PixelRow(int cx, const AxisTaps &yTaps, const CellTaps &xTaps, int y, CellSums *sums,
                TapPairSums *curvature) const;
  static void SpreadCurvature(const TapPairSums &curvature, int ky, int kx, CellSums *sums);
  double ReferenceWeight(const BilinearTap &t) const;
  bool Inside(float mx, float my) const;
  double LeavingCost(int x, int y, double m) const;

  const RefinementImages &images_;
  const PixelMesh &mesh_;
  const Intensity intensity_;
  const Leaving leaving_;
  const Mode mode_;
  const std::vector<CellSums> *curvature_;
  const RowSumsFunction rowSums_;
  std::vector<CellSums> &cells_;
  // The x taps of every column of cells, the same for each row of cells.
  std::vector<CellTaps> columns_;
};

}  // namespace pairreg

#endif  // PAIRREG_REFINE_REFINEMENT_PASS_H
