// refinement_pass.cpp -- a cell's sums: per pixel row the sums along the row per x tap pair, then spread over the y tap pairs.
#include "refinement_pass.h"

#include <algorithm>

#include "spline_map.h"

namespace pairreg {

void Pass::Row(int cy) {
  for (int cx = 0; cx + 1 < mesh_.nodesX; ++cx) Cell(cx, cy);
}

void Pass::Cell(int cx, int cy) {
  const int s = mesh_.spacing;
  CellSums sums;
  AxisTaps xTaps[kMaxCellPixels];
  for (int px = 0; px < s; ++px) xTaps[px] = SplineTaps(cx, (px + 0.5) / s, mesh_.nodesX);
  // Every pixel of the cell reads the same nodes, only with other weights.
  const AxisTaps yNodes = SplineTaps(cy, 0.5 / s, mesh_.nodesY);
  const int kx = xTaps[0].count;
  sums.slots = kx * yNodes.count;
  for (int l = 0; l < yNodes.count; ++l)
    for (int k = 0; k < kx; ++k)
      sums.node[l * kx + k] = yNodes.node[l] * mesh_.nodesX + xTaps[0].node[k];
  for (int py = 0; py < s; ++py) {
    const int y = cy * s + py;
    if (y < images_.margin || y >= images_.moving.height - images_.margin) continue;
    PixelRow(cx, SplineTaps(cy, (py + 0.5) / s, mesh_.nodesY), xTaps, y, &sums);
  }
  const std::size_t cell = static_cast<std::size_t>(cy) * (mesh_.nodesX - 1) + cx;
  if (mode_ == kFull) MirrorCurvature(&sums);
  if (mode_ == kGradient) sums.h = (*curvature_)[cell].h;
  cells_[cell] = sums;
}

// The rows fill only slot pairs in order (other >= slot); the matrix is symmetric.
void Pass::MirrorCurvature(CellSums *sums) {
  const int slots = sums->slots;
  for (int slot = 0; slot < slots; ++slot)
    for (int other = slot + 1; other < slots; ++other)
      for (int c = 0; c < 3; ++c)
        sums->h[3 * (other * slots + slot) + c] = sums->h[3 * (slot * slots + other) + c];
}

// One pixel row of a cell: the sums along the row per x tap pair, then
// spread over the y tap pairs (the weights are separable).
void Pass::PixelRow(int cx, const AxisTaps &yTaps, const AxisTaps *xTaps, int y,
                    CellSums *sums) const {
  const int s = mesh_.spacing, kx = xTaps[0].count, ky = yTaps.count;
  // The nodes of this row blended along y: one column of values per x tap.
  double colX[kMaxTaps] = {}, colY[kMaxTaps] = {};
  for (int k = 0; k < kx; ++k)
    for (int l = 0; l < ky; ++l) {
      const std::size_t node =
          static_cast<std::size_t>(yTaps.node[l]) * mesh_.nodesX + xTaps[0].node[k];
      colX[k] += yTaps.weight[l] * mesh_.x[node];
      colY[k] += yTaps.weight[l] * mesh_.y[node];
    }
  double rowH[kMaxTaps][kMaxTaps][3] = {};
  double rowG[kMaxTaps][2] = {};
  const std::size_t rowStart = static_cast<std::size_t>(y) * images_.moving.width + cx * s;
  const float *moving = &images_.moving.values[rowStart];
  const float *movingWeight =
      images_.movingWeight.values.empty() ? nullptr : &images_.movingWeight.values[rowStart];
  for (int px = 0; px < s; ++px) {
    const int x = cx * s + px;
    if (x < images_.margin || x >= images_.moving.width - images_.margin) continue;
    const double mw = movingWeight ? movingWeight[px] : 1.0;
    if (mw == 0.0) continue;
    const double *a = xTaps[px].weight;
    double mxd = 0.0, myd = 0.0;
    for (int k = 0; k < kx; ++k) {
      mxd += a[k] * colX[k];
      myd += a[k] * colY[k];
    }
    const float mx = static_cast<float>(mxd), my = static_cast<float>(myd);
    const double m = moving[px];
    if (!Inside(mx, my)) {
      sums->outside += mw * LeavingCost(x, y, m);
      sums->offReference += mw;
      continue;
    }
    const BilinearTap tap = TapAt(images_.reference.width, images_.reference.height, mx, my);
    const double w = mw * ReferenceWeight(tap);
    if (w == 0.0) continue;
    const double r = Sample(images_.reference, tap);
    sums->n += w;
    sums->r += w * r;
    sums->m += w * m;
    sums->rr += w * r * r;
    sums->rm += w * r * m;
    if (mode_ == kMoments) continue;
    const double gx = Sample(images_.gradX, tap), gy = Sample(images_.gradY, tap);
    const double e = intensity_.gain * r + intensity_.offset - m;
    const double we = w * e;
    sums->squares += we * e;
    for (int k = 0; k < kx; ++k) {
      rowG[k][0] += a[k] * we * gx;
      rowG[k][1] += a[k] * we * gy;
    }
    if (mode_ != kFull) continue;
    const double gxx = w * gx * gx, gxy = w * gx * gy, gyy = w * gy * gy;
    for (int k = 0; k < kx; ++k)
      for (int k2 = k; k2 < kx; ++k2) {
        const double aa = a[k] * a[k2];
        rowH[k][k2][0] += aa * gxx;
        rowH[k][k2][1] += aa * gxy;
        rowH[k][k2][2] += aa * gyy;
      }
  }
  if (mode_ == kMoments) return;
  const int slots = sums->slots;
  for (int l = 0; l < ky; ++l)
    for (int k = 0; k < kx; ++k) {
      const int slot = l * kx + k;
      sums->g[2 * slot] += yTaps.weight[l] * rowG[k][0];
      sums->g[2 * slot + 1] += yTaps.weight[l] * rowG[k][1];
      if (mode_ != kFull) continue;
      for (int l2 = l; l2 < ky; ++l2) {
        const double bb = yTaps.weight[l] * yTaps.weight[l2];
        for (int k2 = l2 == l ? k : 0; k2 < kx; ++k2) {
          const double *row = rowH[std::min(k, k2)][std::max(k, k2)];
          double *h = &sums->h[3 * (slot * slots + l2 * kx + k2)];
          h[0] += bb * row[0];
          h[1] += bb * row[1];
          h[2] += bb * row[2];
        }
      }
    }
}

// The least weight among the texels a sample reads: one masked texel
// makes the sample meaningless.
inline double Pass::ReferenceWeight(const BilinearTap &t) const {
  if (images_.referenceWeight.values.empty()) return 1.0;
  const float *v = images_.referenceWeight.values.data();
  return std::min(std::min(v[t.i00], v[t.i10]), std::min(v[t.i01], v[t.i11]));
}

// Points this close to the reference's edges read made-up neighbours.
inline bool Pass::Inside(float mx, float my) const {
  const float margin = static_cast<float>(images_.margin);
  return mx >= margin && mx < static_cast<float>(images_.reference.width) - margin &&
         my >= margin && my < static_cast<float>(images_.reference.height) - margin;
}

// A pixel pushed off the reference costs what it cost where the descent
// started, and no less than a typical residual: pushing a badly fitting
// pixel out must never pay, or the descent shrinks the map away from
// the structures it cannot match.
double Pass::LeavingCost(int x, int y, double m) const {
  if (!leaving_.start) return 0.0;
  double sx, sy;
  SplineMapAt(*leaving_.start, x + 0.5, y + 0.5, &sx, &sy);
  const float fx = static_cast<float>(sx), fy = static_cast<float>(sy);
  if (!Inside(fx, fy)) return leaving_.typical;
  const BilinearTap tap = TapAt(images_.reference.width, images_.reference.height, fx, fy);
  if (ReferenceWeight(tap) == 0.0) return leaving_.typical;
  const double e = intensity_.gain * Sample(images_.reference, tap) + intensity_.offset - m;
  return std::max(e * e, leaving_.typical);
}

}  // namespace pairreg
