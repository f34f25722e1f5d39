// map_grid.cpp -- reads a map grid and runs it forwards (bilinear) and backwards (Newton's method).
#include "map_grid.h"

#include <cmath>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>

namespace demopair {

// Loads a map into memory it owns and evaluates it in both directions. Read must succeed before
// the other methods are used, since they rely on the nodes, level, size and offsets it fills in.
// The forward direction hands these to MapPositionAt; the inverse starts at the middle of the
// nodes' reach and calls the forward one three times a step to correct its estimate.
bool MapGrid::Read(const std::string &path, char *error) {
  MapElement *read = nullptr;
  if (!ReadMap(path.c_str(), &read, &level, &width, &height, &offsetX, &offsetY, nullptr, nullptr, error))
    return false;
  nodes.reset(read);
  return true;
}

double MapGrid::Spacing() const { return std::ldexp(1.0, level); }

void MapGrid::PositionAt(double x, double y, double *mx, double *my) const {
  MapPositionAt(nodes.get(), level, width, height, offsetX, offsetY, x, y, mx, my);
}

bool MapGrid::ImagePositionOf(double mx, double my, double *x, double *y) const {
  *x = Right() / 2, *y = Bottom() / 2;
  for (int step = 0; step < 50; ++step) {
    double fx, fy, ax, ay, bx, by;
    PositionAt(*x, *y, &fx, &fy);
    // Differences over one pixel serve as the derivatives: j11 and j21 are the change of the
    // mapped x and y per pixel of x, j12 and j22 per pixel of y.
    PositionAt(*x + 1, *y, &ax, &ay);
    PositionAt(*x, *y + 1, &bx, &by);
    const double j11 = ax - fx, j21 = ay - fy, j12 = bx - fx, j22 = by - fy;
    const double det = j11 * j22 - j12 * j21;
    // The negated comparison also refuses a NaN determinant, which a plain "less than" test would
    // let through.
    if (!(std::fabs(det) > 1e-12)) return false;
    const double rx = mx - fx, ry = my - fy;
    const double dx = (j22 * rx - j12 * ry) / det, dy = (-j21 * rx + j11 * ry) / det;
    *x += dx;
    *y += dy;
    if (std::fabs(dx) + std::fabs(dy) < 1e-4) break;
  }
  return *x >= 0 && *y >= 0 && *x <= Right() && *y <= Bottom();
}

}  // namespace demopair
