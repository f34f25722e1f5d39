// refinement_pass.cpp -- a cell's sums: per pixel row the sums along the row per x tap pair, then spread over the y tap pairs.
#include "refinement_pass.h"

#include <algorithm>

#include "spline_map.h"

namespace pairreg {

Pass::Pass(const RefinementImages &images, const PixelMesh &mesh, Intensity intensity,
           const Leaving &leaving, Mode mode, const std::vector<CellSums> *curvature,
           RowSumsFunction rowSums, std::vector<CellSums> *cells)
    : images_(images),
      mesh_(mesh),
      intensity_(intensity),
      leaving_(leaving),
      mode_(mode),
      curvature_(curvature),
      rowSums_(rowSums),
      cells_(*cells),
      columns_(mesh.nodesX - 1) {
  const int s = mesh.spacing;
  for (int cx = 0; cx + 1 < mesh.nodesX; ++cx) {
    CellTaps &xTaps = columns_[cx];
    for (int px = 0; px < s; ++px) {
      const AxisTaps taps = SplineTaps(cx, (px + 0.5) / s, mesh.nodesX);
      xTaps.count = taps.count;
      for (int k = 0; k < taps.count; ++k) {
        xTaps.node[k] = taps.node[k];
        xTaps.weight[k][px] = taps.weight[k];
      }
      for (int k = 0; k < taps.count; ++k)
        for (int k2 = k; k2 < taps.count; ++k2)
          xTaps.pair[TapPair(k, k2, taps.count)][px] = taps.weight[k] * taps.weight[k2];
    }
  }
}

void Pass::Row(int cy) {
  const int s = mesh_.spacing;
  AxisTaps yTaps[kMaxCellPixels];
  for (int py = 0; py < s; ++py) yTaps[py] = SplineTaps(cy, (py + 0.5) / s, mesh_.nodesY);
  for (int cx = 0; cx + 1 < mesh_.nodesX; ++cx) Cell(cx, cy, yTaps);
}

void Pass::Cell(int cx, int cy, const AxisTaps *yTaps) {
  const int s = mesh_.spacing;
  const std::size_t cell = static_cast<std::size_t>(cy) * (mesh_.nodesX - 1) + cx;
  CellSums &sums = cells_[cell];
  sums = CellSums();
  const CellTaps &xTaps = columns_[cx];
  // Every pixel of the cell reads the same nodes, only with other weights.
  const AxisTaps yNodes = SplineTaps(cy, 0.5 / s, mesh_.nodesY);
  const int kx = xTaps.count;
  sums.slots = kx * yNodes.count;
  for (int l = 0; l < yNodes.count; ++l)
    for (int k = 0; k < kx; ++k)
      sums.node[l * kx + k] = yNodes.node[l] * mesh_.nodesX + xTaps.node[k];
  TapPairSums curvature = {};
  for (int py = 0; py < s; ++py) {
    const int y = cy * s + py;
    if (y < images_.margin || y >= images_.moving.height - images_.margin) continue;
    PixelRow(cx, yTaps[py], xTaps, y, &sums, &curvature);
  }
  if (mode_ == kFull) SpreadCurvature(curvature, yNodes.count, kx, &sums);
  if (mode_ == kGradient) sums.h = (*curvature_)[cell].h;
}

// The curvature per slot pair from its sums per y and x tap pair; the
// matrix is symmetric, each entry read from the pairs in order.
void Pass::SpreadCurvature(const TapPairSums &curvature, int ky, int kx, CellSums *sums) {
  const int slots = sums->slots;
  for (int l = 0; l < ky; ++l)
    for (int k = 0; k < kx; ++k) {
      const int slot = l * kx + k;
      for (int l2 = l; l2 < ky; ++l2)
        for (int k2 = l2 == l ? k : 0; k2 < kx; ++k2) {
          const double *pair =
              curvature[TapPair(l, l2, ky)][TapPair(std::min(k, k2), std::max(k, k2), kx)];
          double *h = &sums->h[3 * (slot * slots + l2 * kx + k2)];
          h[0] = pair[0];
          h[1] = pair[1];
          h[2] = pair[2];
        }
    }
  MirrorCurvature(sums);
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
void Pass::PixelRow(int cx, const AxisTaps &yTaps, const CellTaps &xTaps, int y,
                    CellSums *sums, TapPairSums *curvature) const {
  const int s = mesh_.spacing, kx = xTaps.count, ky = yTaps.count;
  // The nodes of this row blended along y: one column of values per x tap.
  double colX[kMaxTaps] = {}, colY[kMaxTaps] = {};
  for (int k = 0; k < kx; ++k)
    for (int l = 0; l < ky; ++l) {
      const std::size_t node =
          static_cast<std::size_t>(yTaps.node[l]) * mesh_.nodesX + xTaps.node[k];
      colX[k] += yTaps.weight[l] * mesh_.x[node];
      colY[k] += yTaps.weight[l] * mesh_.y[node];
    }
  const std::size_t rowStart = static_cast<std::size_t>(y) * images_.moving.width + cx * s;
  const int margin = images_.margin, width = images_.moving.width;
  RowInputs in;
  in.moving = &images_.moving.values[rowStart];
  in.movingWeight =
      images_.movingWeight.values.empty() ? nullptr : &images_.movingWeight.values[rowStart];
  in.pixels = s;
  in.first = std::max(0, margin - cx * s);
  in.last = std::min(s, width - margin - cx * s);
  in.taps = kx;
  in.columnX = colX;
  in.columnY = colY;
  in.tapWeight = xTaps.weight;
  in.pairWeight = xTaps.pair;
  in.reference = &images_.reference;
  in.gradX = &images_.gradX;
  in.gradY = &images_.gradY;
  in.referenceWeight =
      images_.referenceWeight.values.empty() ? nullptr : images_.referenceWeight.values.data();
  in.margin = static_cast<float>(margin);
  in.gain = intensity_.gain;
  in.offset = intensity_.offset;
  in.terms = mode_ == kMoments ? RowTerms::kMoments
                               : (mode_ == kFull ? RowTerms::kFull : RowTerms::kGradient);
  RowSums row;
  rowSums_(in, &row);
  for (int i = 0; i < row.offCount; ++i) {
    const int px = row.off[i];
    const double mw = in.movingWeight ? in.movingWeight[px] : 1.0;
    sums->outside += mw * LeavingCost(cx * s + px, y, in.moving[px]);
    sums->offReference += mw;
  }
  sums->n += row.n;
  sums->r += row.r;
  sums->m += row.m;
  sums->rr += row.rr;
  sums->rm += row.rm;
  if (mode_ == kMoments) return;
  sums->squares += row.squares;
  for (int l = 0; l < ky; ++l)
    for (int k = 0; k < kx; ++k) {
      const int slot = l * kx + k;
      sums->g[2 * slot] += yTaps.weight[l] * row.g[k][0];
      sums->g[2 * slot + 1] += yTaps.weight[l] * row.g[k][1];
    }
  if (mode_ != kFull) return;
  const int pairsX = kx * (kx + 1) / 2;
  for (int l = 0; l < ky; ++l)
    for (int l2 = l; l2 < ky; ++l2) {
      const double bb = yTaps.weight[l] * yTaps.weight[l2];
      double(*sum)[3] = (*curvature)[TapPair(l, l2, ky)];
      for (int q = 0; q < pairsX; ++q)
        for (int c = 0; c < 3; ++c) sum[q][c] += bb * row.h[q][c];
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
