// coarse_correlation.cpp -- a placement judged by plain correlation: the reference's reduced pixels against the image's, placed.
#include <pairreg/coarsealign.h>

#include <algorithm>
#include <cmath>

#include "coarse_correlation.h"

namespace pairreg {

namespace {

constexpr double kLeastChanceSpread = 0.02;

struct Moments {
  double n = 0, a = 0, b = 0, aa = 0, bb = 0, ab = 0;
  void Add(double x, double y) {
    n += 1, a += x, b += y, aa += x * x, bb += y * y, ab += x * y;
  }
  double Correlation() const {
    const double va = aa - a * a / n, vb = bb - b * b / n;
    return va > 0 && vb > 0 ? (ab - a * b / n) / std::sqrt(va * vb) : NAN;
  }
};

// The plane's value at (u, v), its pixel centres at whole numbers; false
// where any of the four pixels around it is less than half usable.
bool Sample(const CoarsePlane &plane, double u, double v, double *value) {
  const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
  if (i < 0 || j < 0 || i + 1 >= plane.width || j + 1 >= plane.height) return false;
  const std::size_t at = static_cast<std::size_t>(j) * plane.width + i, below = at + plane.width;
  for (const std::size_t k : {at, at + 1, below, below + 1})
    if (plane.weight[k] < 0.5f) return false;
  const double fu = u - i, fv = v - j;
  *value = (1 - fu) * (1 - fv) * plane.value[at] + fu * (1 - fv) * plane.value[at + 1] +
           (1 - fu) * fv * plane.value[below] + fu * fv * plane.value[below + 1];
  return true;
}

int FactorFor(const CoarseImage &image, const CoarseImage &reference) {
  const int longest = std::max({image.width, image.height, reference.width, reference.height});
  return std::max(1, (longest + kFineSide - 1) / kFineSide);
}

// The placement after the image is first turned by `quarters` right angles
// about its centre (mx, my), then moved by (dx, dy): a placement that
// cannot be right. Restated about that centre: R (m - c) + c + t - m.
RigidPlacement Wrong(const RigidPlacement &p, double mx, double my, int quarters, double dx,
                     double dy) {
  const double c = std::cos(p.angle), s = std::sin(p.angle);
  RigidPlacement wrong;
  wrong.angle = p.angle + quarters * M_PI / 2;
  wrong.cx = mx, wrong.cy = my;
  wrong.tx = c * (mx - p.cx) - s * (my - p.cy) + p.cx + p.tx - mx + dx;
  wrong.ty = s * (mx - p.cx) + c * (my - p.cy) + p.cy + p.ty - my + dy;
  return wrong;
}

}  // namespace

double PlanesCorrelation(const CoarsePlane &moving, const CoarsePlane &fixed, int factor,
                         const RigidPlacement &placement) {
  const double c = std::cos(placement.angle), s = std::sin(placement.angle);
  Moments moments;
  for (int y = 0; y < fixed.height; ++y)
    for (int x = 0; x < fixed.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * fixed.width + x;
      if (fixed.weight[at] < 0.5f) continue;
      // The reference point, back through the placement into the image.
      const double dx = (x + 0.5) * factor - placement.cx - placement.tx;
      const double dy = (y + 0.5) * factor - placement.cy - placement.ty;
      const double px = c * dx + s * dy + placement.cx, py = -s * dx + c * dy + placement.cy;
      double value;
      if (Sample(moving, px / factor - 0.5, py / factor - 0.5, &value)) moments.Add(value, fixed.value[at]);
    }
  const double smaller = std::min(static_cast<double>(moving.width) * moving.height,
                                  static_cast<double>(fixed.width) * fixed.height);
  return moments.n >= 0.1 * smaller ? moments.Correlation() : NAN;
}


std::vector<double> CoarseCorrelations(const CoarseImage &image, const CoarseImage &reference,
                                       const std::vector<RigidPlacement> &placements) {
  std::vector<double> fits(placements.size(), NAN);
  if (image.pixels == nullptr || reference.pixels == nullptr) return fits;
  const int factor = FactorFor(image, reference);
  const CoarsePlane moving = Reduced(image, factor), fixed = Reduced(reference, factor);
  for (std::size_t k = 0; k < placements.size(); ++k)
    fits[k] = PlanesCorrelation(moving, fixed, factor, placements[k]);
  return fits;
}

double CorrelationSignificance(const CoarseImage &image, const CoarseImage &reference,
                               const RigidPlacement &placement) {
  if (image.pixels == nullptr || reference.pixels == nullptr) return 0;
  // Planes of about the angle search's side, not the shift's: eight
  // correlations of a quarter the pixels each tell chance from a match as
  // well.
  const int longest = std::max({image.width, image.height, reference.width, reference.height});
  const int factor = std::max(FactorFor(image, reference), longest / kCoarseSide);
  const CoarsePlane moving = Reduced(image, factor), fixed = Reduced(reference, factor);
  const double found = PlanesCorrelation(moving, fixed, factor, placement);
  if (!std::isfinite(found)) return 0;
  const double mx = image.width / 2.0, my = image.height / 2.0, qx = mx / 2, qy = my / 2;
  std::vector<double> wrong;
  for (const RigidPlacement &p :
       {Wrong(placement, mx, my, 1, 0, 0), Wrong(placement, mx, my, 2, 0, 0),
        Wrong(placement, mx, my, 3, 0, 0), Wrong(placement, mx, my, 0, qx, 0),
        Wrong(placement, mx, my, 0, -qx, 0), Wrong(placement, mx, my, 0, 0, qy),
        Wrong(placement, mx, my, 0, 0, -qy)})
    if (const double c = PlanesCorrelation(moving, fixed, factor, p); std::isfinite(c))
      wrong.push_back(c);
  if (wrong.size() < 3) return 0;
  double mean = 0, squares = 0;
  for (double c : wrong) mean += c;
  mean /= wrong.size();
  for (double c : wrong) squares += (c - mean) * (c - mean);
  // Never trust a spread below what a few hundred independent samples show.
  const double spread = std::max(kLeastChanceSpread, std::sqrt(squares / (wrong.size() - 1)));
  return (found - mean) / spread;
}

}  // namespace pairreg
