// section_placement.cpp -- compositions, inverses and fits of the placements, all in doubles.
#include "section_placement.h"

#include <pairreg/refine.h>

#include <cmath>

// Works on affine transforms held as six doubles, taking (x, y) to (a0 + a1 x + a2 y, a3 + a4 x +
// a5 y), so the shifts sit at 0 and 3. A placement that turns about its own centre is first folded
// into this form, so that centre lands at (cx + tx, cy + ty). FitRigid turns map nodes into point
// matches for FitRigidToPoints, and AffineMapNodes goes the other way, sampling a transform into
// nodes. CentrePlacements moves the present sections by one common transform built from their
// averages.
StackAffine AffineOf(const pairreg::RigidPlacement &p) {
  const double c = std::cos(p.angle), s = std::sin(p.angle);
  StackAffine a;
  a.a[0] = p.cx + p.tx - (c * p.cx - s * p.cy);
  a.a[1] = c;
  a.a[2] = -s;
  a.a[3] = p.cy + p.ty - (s * p.cx + c * p.cy);
  a.a[4] = s;
  a.a[5] = c;
  return a;
}

// Applies g first, then f. With f a shift by (5, 0) and g a quarter turn, (1, 0) goes to (0, 1)
// and then (5, 1); swapped, it would end at (0, 6).
StackAffine Compose(const StackAffine &f, const StackAffine &g) {
  StackAffine out;
  const double *a = f.a, *b = g.a;
  out.a[0] = a[0] + a[1] * b[0] + a[2] * b[3];
  out.a[1] = a[1] * b[1] + a[2] * b[4];
  out.a[2] = a[1] * b[2] + a[2] * b[5];
  out.a[3] = a[3] + a[4] * b[0] + a[5] * b[3];
  out.a[4] = a[4] * b[1] + a[5] * b[4];
  out.a[5] = a[4] * b[2] + a[5] * b[5];
  return out;
}

// The determinant must not be zero; for a rigid transform it is 1.
StackAffine Inverse(const StackAffine &f) {
  const double *a = f.a;
  const double det = a[1] * a[5] - a[2] * a[4];
  StackAffine out;
  out.a[1] = a[5] / det;
  out.a[2] = -a[2] / det;
  out.a[4] = -a[4] / det;
  out.a[5] = a[1] / det;
  // The inverse shift is the old one negated and passed through the inverse linear part, so those
  // four entries must be set first.
  out.a[0] = -(out.a[1] * a[0] + out.a[2] * a[3]);
  out.a[3] = -(out.a[4] * a[0] + out.a[5] * a[3]);
  return out;
}

void Apply(const StackAffine &f, double x, double y, double *fx, double *fy) {
  *fx = f.a[0] + f.a[1] * x + f.a[2] * y;
  *fy = f.a[3] + f.a[4] * x + f.a[5] * y;
}

// Summing the paired entries cancels a uniform positive scale and averages out small departures
// from a pure turn. The result lies within -pi to pi, so differences of angles may need wrapping.
double AngleOf(const StackAffine &f) { return std::atan2(f.a[4] - f.a[2], f.a[1] + f.a[5]); }

StackAffine RigidTransform(double angle, double tx, double ty) {
  StackAffine a;
  a.a[0] = tx;
  a.a[1] = std::cos(angle);
  a.a[2] = -std::sin(angle);
  a.a[3] = ty;
  a.a[4] = std::sin(angle);
  a.a[5] = std::cos(angle);
  return a;
}

// Closed-form weighted fit: the turn comes from offsets about the two weighted centroids, and the
// shift then carries one centroid onto the other. On false the outputs are left untouched.
bool FitRigidToPoints(const std::vector<PointMatch> &matches, StackAffine *rigid, double *centreX,
                      double *centreY) {
  if (matches.size() < 2) return false;
  double sum = 0, px = 0, py = 0, qx = 0, qy = 0;
  for (const PointMatch &m : matches) {
    sum += m.weight;
    px += m.weight * m.px, py += m.weight * m.py;
    qx += m.weight * m.qx, qy += m.weight * m.qy;
  }
  // Written as a negation so that a NAN sum is refused too.
  if (!(sum > 0)) return false;
  px /= sum, py /= sum, qx /= sum, qy /= sum;
  double cross = 0, dot = 0;
  for (const PointMatch &m : matches) {
    const double ux = m.px - px, uy = m.py - py, vx = m.qx - qx, vy = m.qy - qy;
    // An offset (1, 0) matched to (0, 1) adds 1 to cross and 0 to dot, which alone gives a turn of
    // pi/2.
    cross += m.weight * (ux * vy - uy * vx);
    dot += m.weight * (ux * vx + uy * vy);
  }
  // Both are zero when, for instance, all points of one side coincide, and then no direction is
  // defined.
  if (cross == 0 && dot == 0) return false;
  const double angle = std::atan2(cross, dot);
  double tx, ty;
  Apply(RigidTransform(angle, 0, 0), px, py, &tx, &ty);
  *rigid = RigidTransform(angle, qx - tx, qy - ty);
  if (centreX != nullptr) *centreX = px;
  if (centreY != nullptr) *centreY = py;
  return true;
}

bool FitRigid(const MapElement *nodes, int level, int width, int height, int offsetX, int offsetY,
              StackAffine *rigid) {
  const double unit = std::ldexp(1.0, level);
  std::vector<PointMatch> matches;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const MapElement &n = nodes[j * width + i];
      // Node positions and values are both in units of 2^level pixels: at level 3 with offsetX 1,
      // node i = 2 stands at pixel 24.
      matches.push_back({(i + offsetX) * unit, (j + offsetY) * unit, n.x * unit, n.y * unit, 1.0});
    }
  return FitRigidToPoints(matches, rigid);
}

void CentrePlacements(const std::vector<int> &widths, const std::vector<int> &heights,
                      std::vector<StackAffine> *placements, const std::vector<bool> &present) {
  double angle = 0, placedX = 0, placedY = 0, centreX = 0, centreY = 0;
  int count = 0;
  for (std::size_t z = 0; z < placements->size(); ++z) {
    if (!present[z]) continue;
    // Pixel centres lie on whole numbers, so an image 101 wide has its centre at 50 and one 100
    // wide at 49.5.
    const double cx = (widths[z] - 1) / 2.0, cy = (heights[z] - 1) / 2.0;
    double x, y;
    Apply((*placements)[z], cx, cy, &x, &y);
    angle += AngleOf((*placements)[z]);
    placedX += x, placedY += y, centreX += cx, centreY += cy;
    ++count;
  }
  if (count == 0) return;
  angle /= count, placedX /= count, placedY /= count, centreX /= count, centreY /= count;
  // Turn by -angle about the mean placed centre, then move it onto the mean image centre.
  const StackAffine back = RigidTransform(-angle, 0, 0);
  double bx, by;
  Apply(back, placedX, placedY, &bx, &by);
  const StackAffine shift = RigidTransform(-angle, centreX - bx, centreY - by);
  // The common transform is applied after each placement, so the sections keep their placement
  // relative to each other.
  for (std::size_t z = 0; z < placements->size(); ++z)
    if (present[z]) (*placements)[z] = Compose(shift, (*placements)[z]);
}

std::vector<MapElement> AffineMapNodes(const StackAffine &affine, int imageWidth, int imageHeight,
                                       int level, int *width, int *height) {
  *width = SectionMapNodes(imageWidth, level);
  *height = SectionMapNodes(imageHeight, level);
  const double unit = std::ldexp(1.0, level);
  std::vector<MapElement> nodes(static_cast<std::size_t>(*width) * *height);
  for (int j = 0; j < *height; ++j)
    for (int i = 0; i < *width; ++i) {
      double x, y;
      Apply(affine, i * unit, j * unit, &x, &y);
      // Values go back to node units: at level 3 a shift of 16 px takes node 2 from pixel 16 to
      // 32, stored as 4.
      nodes[static_cast<std::size_t>(j) * *width + i] = {static_cast<float>(x / unit),
                                                         static_cast<float>(y / unit), 1.0f};
    }
  return nodes;
}
