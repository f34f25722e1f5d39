// bilinear_cell.h -- the bilinear map of one cell's unit square onto its reference quad, and its inverse.
#ifndef PAIRREG_WARP_BILINEAR_CELL_H
#define PAIRREG_WARP_BILINEAR_CELL_H

#include <cmath>

#include "map_cells.h"

namespace warp {

// B(u, v) = a + b u + c v + d u v, with B(0,0) = p00, B(1,0) = p10,
// B(0,1) = p01 and B(1,1) = p11.
class BilinearCell {
 public:
  explicit BilinearCell(const Quad &quad);

  // Finds (u, v) with B(u, v) = q by Newton steps from the guess already in
  // *u, *v (a neighbour's solution converges in a step or two). Returns
  // false when the steps do not settle on q, as near a fold where the
  // cell's map is not invertible. The result may lie outside the unit square.
  // Inline: it runs once for every output pixel.
  bool Invert(Point q, double *u, double *v) const {
    double su = *u, sv = *v;
    for (int step = 0;; ++step) {
      const double rx = a_.x + b_.x * su + c_.x * sv + d_.x * su * sv - q.x;
      const double ry = a_.y + b_.y * su + c_.y * sv + d_.y * su * sv - q.y;
      if (std::fabs(rx) + std::fabs(ry) < tolerance_) break;
      if (step == kMaxNewtonSteps) return false;
      const double ju = b_.x + d_.x * sv, jv = c_.x + d_.x * su;
      const double ku = b_.y + d_.y * sv, kv = c_.y + d_.y * su;
      const double det = ju * kv - jv * ku;
      if (!(std::fabs(det) > kSingular * (std::fabs(ju * kv) + std::fabs(jv * ku)))) return false;
      su -= (rx * kv - jv * ry) / det;
      sv -= (ju * ry - rx * ku) / det;
    }
    *u = su;
    *v = sv;
    return true;
  }

  // A first guess for Invert from the parallelogram spanned at p00.
  void Guess(Point q, double *u, double *v) const;

 private:
  static constexpr int kMaxNewtonSteps = 12;
  // Relative size of a Jacobian determinant below which the cell's map
  // counts as folded flat there.
  static constexpr double kSingular = 1e-12;

  Point a_, b_, c_, d_;
  // How near B(u, v) must come to q, in reference pixels: far below what an
  // 8-bit sample can show, yet above the rounding of the quad's coordinates.
  double tolerance_;
};

}  // namespace warp

#endif  // PAIRREG_WARP_BILINEAR_CELL_H
