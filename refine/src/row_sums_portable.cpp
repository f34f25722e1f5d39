// row_sums_portable.cpp -- a cell row's sums in plain C++, pixel by pixel into fixed lanes.
#include <algorithm>

#include "row_sums.h"

namespace pairreg {

namespace {

// What one pixel brings; w = 0 for a pixel that does not count.
struct PixelSample {
  double w = 0, r = 0, gx = 0, gy = 0;
  bool off = false;  // of weight, mapped off the reference
};

// The least weight among the texels a sample reads: one masked texel makes
// the sample meaningless. Written as _mm_min_ps(b, a) selects, so that both
// paths pick the same zero.
float LeastOf(const float *v, const BilinearTap &t) {
  return std::min(std::min(v[t.i00], v[t.i10]), std::min(v[t.i01], v[t.i11]));
}

PixelSample SamplePixel(const RowInputs &in, int px) {
  PixelSample p;
  if (px < in.first || px >= in.last) return p;
  const double mw = in.movingWeight ? in.movingWeight[px] : 1.0;
  if (mw == 0.0) return p;
  double mxd = 0.0, myd = 0.0;
  for (int k = 0; k < in.taps; ++k) {
    mxd += in.tapWeight[k][px] * in.columnX[k];
    myd += in.tapWeight[k][px] * in.columnY[k];
  }
  const float mx = static_cast<float>(mxd), my = static_cast<float>(myd);
  const Plane &ref = *in.reference;
  if (!(mx >= in.margin && mx < static_cast<float>(ref.width) - in.margin &&
        my >= in.margin && my < static_cast<float>(ref.height) - in.margin)) {
    p.off = true;
    return p;
  }
  const BilinearTap tap = TapAt(ref.width, ref.height, mx, my);
  p.w = mw * (in.referenceWeight ? LeastOf(in.referenceWeight, tap) : 1.0f);
  if (p.w == 0.0) return p;
  p.r = Sample(ref, tap);
  if (in.terms == RowTerms::kMoments) return p;
  p.gx = Sample(*in.gradX, tap);
  p.gy = Sample(*in.gradY, tap);
  return p;
}

void AddPixel(const RowInputs &in, int px, const PixelSample &p, RowLanes *l) {
  const int lane = px % kRowLanes;
  const double w = p.w, r = p.r, m = in.moving[px];
  const double wr = w * r;
  l->n[lane] += w;
  l->r[lane] += wr;
  l->m[lane] += w * m;
  l->rr[lane] += wr * r;
  l->rm[lane] += wr * m;
  if (in.terms == RowTerms::kMoments) return;
  const double e = (in.gain * r + in.offset) - m;
  const double we = w * e;
  l->squares[lane] += we * e;
  const double wex = we * p.gx, wey = we * p.gy;
  for (int k = 0; k < in.taps; ++k) {
    l->g[k][0][lane] += in.tapWeight[k][px] * wex;
    l->g[k][1][lane] += in.tapWeight[k][px] * wey;
  }
  if (in.terms != RowTerms::kFull) return;
  const double wgx = w * p.gx;
  const double hxx = wgx * p.gx, hxy = wgx * p.gy, hyy = (w * p.gy) * p.gy;
  const int pairs = in.taps * (in.taps + 1) / 2;
  for (int q = 0; q < pairs; ++q) {
    const double aa = in.pairWeight[q][px];
    l->h[q][0][lane] += aa * hxx;
    l->h[q][1][lane] += aa * hxy;
    l->h[q][2][lane] += aa * hyy;
  }
}

}  // namespace

void RowSumsPortable(const RowInputs &in, RowSums *out) {
  RowLanes lanes{};
  out->offCount = 0;
  for (int px = 0; px < in.pixels; ++px) {
    const PixelSample p = SamplePixel(in, px);
    if (p.off) out->off[out->offCount++] = px;
    AddPixel(in, px, p, &lanes);
  }
  StoreTotals(lanes, out);
}

}  // namespace pairreg
