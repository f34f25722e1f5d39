// bilinear_cell.cpp -- sets up the bilinear map of a cell and guesses where its inverse starts.
#include "bilinear_cell.h"

#include <algorithm>
#include <cmath>

namespace warp {

// The last coefficient is the quad's twist, p11 - p10 - p01 + p00. It is zero for a parallelogram,
// and there Guess already gives the solution up to rounding.
BilinearCell::BilinearCell(const Quad &quad)
    : a_(quad.p00),
      b_{quad.p10.x - quad.p00.x, quad.p10.y - quad.p00.y},
      c_{quad.p01.x - quad.p00.x, quad.p01.y - quad.p00.y},
      d_{quad.p11.x - quad.p10.x - quad.p01.x + quad.p00.x,
         quad.p11.y - quad.p10.y - quad.p01.y + quad.p00.y} {
  const double extent = std::max({std::fabs(quad.p00.x), std::fabs(quad.p00.y),
                                  std::fabs(quad.p10.x), std::fabs(quad.p10.y),
                                  std::fabs(quad.p01.x), std::fabs(quad.p01.y),
                                  std::fabs(quad.p11.x), std::fabs(quad.p11.y)});
  // The floor of 1e-7 holds up to coordinates of 100000; at 1000000 the tolerance grows to 1e-6.
  tolerance_ = std::max(1e-7, 1e-12 * extent);
}

void BilinearCell::Guess(Point q, double *u, double *v) const {
  const double det = b_.x * c_.y - c_.x * b_.y;
  // The negated comparison also catches a NaN and a cell collapsed to a point; the search then
  // starts from the cell's centre.
  if (!(std::fabs(det) > kSingular * (std::fabs(b_.x * c_.y) + std::fabs(c_.x * b_.y)))) {
    *u = *v = 0.5;
    return;
  }
  const double rx = q.x - a_.x, ry = q.y - a_.y;
  *u = (rx * c_.y - c_.x * ry) / det;
  *v = (b_.x * ry - rx * b_.y) / det;
}

}  // namespace warp
