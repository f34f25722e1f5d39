// row_sums_avx2.cpp -- a cell row's sums with AVX2, four pixels per vector, the same bits as the portable path.
//
// Every operation below is the vector twin of one in row_sums_portable.cpp,
// in the same order: conversions round to nearest as the casts do, floor
// and truncation are exact, _mm_min_ps(b, a) selects as std::min(a, b)
// does, and no product is fused into a sum. A pixel that does not count
// gets zero terms in its lane, which leaves every sum as the portable
// path's skipping leaves it. The code is built for AVX2 by function
// attribute only, so the rest of the program still runs on CPUs without it.
#include <immintrin.h>

#include <cstdint>

#include "row_sums.h"

namespace pairreg {

#define PR_AVX2 __attribute__((target("avx2")))
#define PR_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace {

// Where the bilinear samples of four points read, as TapAt: the offset
// of each top-left texel, and the weights of the second column and row.
// Points inside the margins (at least one pixel) need no clamping, their
// texel columns i and i + 1 and rows j and j + 1 lie within the plane; a
// point that does not count reads texel 0 and its neighbours.
struct Taps4 {
  alignas(16) int at[4];
  bool consecutive;  // at[j] = at[0] + j: the four pairs lie side by side
  __m128 fx, fy;
};

PR_AVX2_INLINE Taps4 TapsAt4(int width, __m128 px, __m128 py, __m128 valid) {
  const __m128 x = _mm_sub_ps(px, _mm_set1_ps(0.5f)), y = _mm_sub_ps(py, _mm_set1_ps(0.5f));
  const __m128 bx = _mm_floor_ps(x), by = _mm_floor_ps(y);
  const __m128i i = _mm_cvttps_epi32(bx), j = _mm_cvttps_epi32(by);
  const __m128i at = _mm_add_epi32(_mm_mullo_epi32(j, _mm_set1_epi32(width)), i);
  Taps4 t;
  const __m128i offsets = _mm_and_si128(at, _mm_castps_si128(valid));
  _mm_store_si128(reinterpret_cast<__m128i *>(t.at), offsets);
  const __m128i side = _mm_add_epi32(_mm_set1_epi32(t.at[0]), _mm_setr_epi32(0, 1, 2, 3));
  t.consecutive = _mm_movemask_epi8(_mm_cmpeq_epi32(offsets, side)) == 0xffff;
  t.fx = _mm_sub_ps(x, bx);
  t.fy = _mm_sub_ps(y, by);
  return t;
}

// Columns i and i + 1 of the four texel pairs that start `row` texels
// below the taps: two loads where the pairs lie side by side (a smooth
// map's common case), else one 8-byte load per pair, then split. Either
// way the very texels are read.
PR_AVX2_INLINE void TexelPairs4(const float *v, const Taps4 &t, int row, __m128 *left,
                                __m128 *right) {
  if (t.consecutive) {
    *left = _mm_loadu_ps(v + t.at[0] + row);
    *right = _mm_loadu_ps(v + t.at[0] + row + 1);
    return;
  }
  const __m64 *p0 = reinterpret_cast<const __m64 *>(v + t.at[0] + row);
  const __m64 *p1 = reinterpret_cast<const __m64 *>(v + t.at[1] + row);
  const __m64 *p2 = reinterpret_cast<const __m64 *>(v + t.at[2] + row);
  const __m64 *p3 = reinterpret_cast<const __m64 *>(v + t.at[3] + row);
  const __m128 low = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), p0), p1);
  const __m128 high = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), p2), p3);
  *left = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
  *right = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}

PR_AVX2_INLINE __m128 Sample4(const Plane &plane, const Taps4 &t) {
  __m128 v00, v10, v01, v11;
  TexelPairs4(plane.values.data(), t, 0, &v00, &v10);
  TexelPairs4(plane.values.data(), t, plane.width, &v01, &v11);
  const __m128 top = _mm_add_ps(v00, _mm_mul_ps(t.fx, _mm_sub_ps(v10, v00)));
  const __m128 bottom = _mm_add_ps(v01, _mm_mul_ps(t.fx, _mm_sub_ps(v11, v01)));
  return _mm_add_ps(top, _mm_mul_ps(t.fy, _mm_sub_ps(bottom, top)));
}

PR_AVX2_INLINE __m128 LeastOf4(const float *v, int width, const Taps4 &t) {
  __m128 v00, v10, v01, v11;
  TexelPairs4(v, t, 0, &v00, &v10);
  TexelPairs4(v, t, width, &v01, &v11);
  return _mm_min_ps(_mm_min_ps(v11, v01), _mm_min_ps(v10, v00));
}

PR_AVX2_INLINE __m256d Add(__m256d sum, __m256d a, __m256d b) {
  return _mm256_add_pd(sum, _mm256_mul_pd(a, b));
}

// What four neighbouring pixels bring, zero where a pixel does not count.
struct Pixels4 {
  __m256d w, r, gx, gy, m;
  int off;  // bit j: pixel j is of weight and mapped off the reference
};

PR_AVX2_INLINE Pixels4 SamplePixels4(const RowInputs &in, int px) {
  const __m128i column = _mm_add_epi32(_mm_set1_epi32(px), _mm_setr_epi32(0, 1, 2, 3));
  __m128 active = _mm_castsi128_ps(
      _mm_and_si128(_mm_cmpgt_epi32(column, _mm_set1_epi32(in.first - 1)),
                    _mm_cmplt_epi32(column, _mm_set1_epi32(in.last))));
  __m256d mw = _mm256_set1_pd(1.0);
  if (in.movingWeight) {
    const __m128 weight = _mm_loadu_ps(in.movingWeight + px);
    active = _mm_and_ps(active, _mm_cmp_ps(weight, _mm_setzero_ps(), _CMP_NEQ_UQ));
    mw = _mm256_cvtps_pd(weight);
  }
  __m256d mxd = _mm256_setzero_pd(), myd = _mm256_setzero_pd();
  for (int k = 0; k < in.taps; ++k) {
    const __m256d a = _mm256_loadu_pd(in.tapWeight[k] + px);
    mxd = Add(mxd, a, _mm256_set1_pd(in.columnX[k]));
    myd = Add(myd, a, _mm256_set1_pd(in.columnY[k]));
  }
  const __m128 mx = _mm256_cvtpd_ps(mxd), my = _mm256_cvtpd_ps(myd);
  const Plane &ref = *in.reference;
  const __m128 margin = _mm_set1_ps(in.margin);
  const __m128 inside = _mm_and_ps(
      _mm_and_ps(_mm_cmp_ps(mx, margin, _CMP_GE_OQ),
                 _mm_cmp_ps(mx, _mm_set1_ps(static_cast<float>(ref.width) - in.margin),
                            _CMP_LT_OQ)),
      _mm_and_ps(_mm_cmp_ps(my, margin, _CMP_GE_OQ),
                 _mm_cmp_ps(my, _mm_set1_ps(static_cast<float>(ref.height) - in.margin),
                            _CMP_LT_OQ)));
  Pixels4 p;
  p.off = _mm_movemask_ps(_mm_andnot_ps(inside, active));
  const __m128 valid4 = _mm_and_ps(active, inside);
  const Taps4 taps = TapsAt4(ref.width, mx, my, valid4);
  const __m128 least =
      in.referenceWeight ? LeastOf4(in.referenceWeight, ref.width, taps) : _mm_set1_ps(1.0f);
  const __m256d valid = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(valid4)));
  p.w = _mm256_and_pd(valid, _mm256_mul_pd(mw, _mm256_cvtps_pd(least)));
  const __m256d counts = _mm256_cmp_pd(p.w, _mm256_setzero_pd(), _CMP_NEQ_UQ);
  p.r = _mm256_and_pd(counts, _mm256_cvtps_pd(Sample4(ref, taps)));
  p.gx = p.gy = _mm256_setzero_pd();
  if (in.terms != RowTerms::kMoments) {
    p.gx = _mm256_and_pd(counts, _mm256_cvtps_pd(Sample4(*in.gradX, taps)));
    p.gy = _mm256_and_pd(counts, _mm256_cvtps_pd(Sample4(*in.gradY, taps)));
  }
  p.m = _mm256_cvtps_pd(_mm_loadu_ps(in.moving + px));
  return p;
}

// The lanes of the moments and the gradient; the curvature's products
// wait in `curvature` for a second sweep along the row, whose three sums
// per tap pair then stay in registers.
struct Lanes4 {
  __m256d n, r, m, rr, rm, squares;
  __m256d g[kMaxTaps][2];
};

struct Curvature {
  alignas(32) double xx[kMaxCellPixels], xy[kMaxCellPixels], yy[kMaxCellPixels];
};

// kTaps: the x taps when known at compile time (4, every cell of a mesh
// of four nodes a side or more), else 0 and in.taps.
template <int kTaps>
PR_AVX2_INLINE void AddPixels4(const RowInputs &in, int px, const Pixels4 &p, Lanes4 *l,
                               Curvature *curvature) {
  const int taps = kTaps > 0 ? kTaps : in.taps;
  const __m256d wr = _mm256_mul_pd(p.w, p.r);
  l->n = _mm256_add_pd(l->n, p.w);
  l->r = _mm256_add_pd(l->r, wr);
  l->m = Add(l->m, p.w, p.m);
  l->rr = Add(l->rr, wr, p.r);
  l->rm = Add(l->rm, wr, p.m);
  if (in.terms == RowTerms::kMoments) return;
  const __m256d e = _mm256_sub_pd(
      _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(in.gain), p.r), _mm256_set1_pd(in.offset)), p.m);
  const __m256d we = _mm256_mul_pd(p.w, e);
  l->squares = Add(l->squares, we, e);
  const __m256d wex = _mm256_mul_pd(we, p.gx), wey = _mm256_mul_pd(we, p.gy);
  for (int k = 0; k < taps; ++k) {
    const __m256d a = _mm256_loadu_pd(in.tapWeight[k] + px);
    l->g[k][0] = Add(l->g[k][0], a, wex);
    l->g[k][1] = Add(l->g[k][1], a, wey);
  }
  if (in.terms != RowTerms::kFull) return;
  const __m256d wgx = _mm256_mul_pd(p.w, p.gx);
  _mm256_store_pd(curvature->xx + px, _mm256_mul_pd(wgx, p.gx));
  _mm256_store_pd(curvature->xy + px, _mm256_mul_pd(wgx, p.gy));
  _mm256_store_pd(curvature->yy + px, _mm256_mul_pd(_mm256_mul_pd(p.w, p.gy), p.gy));
}

PR_AVX2_INLINE void Store(__m256d lanes, double *to) { _mm256_storeu_pd(to, lanes); }

// Per tap pair, its weights times the curvature's products, pixel after
// pixel into each lane as the portable path adds them; returns the pairs.
template <int kTaps>
PR_AVX2_INLINE int SumCurvature(const RowInputs &in, const Curvature &c, RowLanes *lanes) {
  const int taps = kTaps > 0 ? kTaps : in.taps;
  const int pairs = taps * (taps + 1) / 2;
  for (int q = 0; q < pairs; ++q) {
    __m256d xx = _mm256_setzero_pd(), xy = _mm256_setzero_pd(), yy = _mm256_setzero_pd();
    for (int px = 0; px < in.pixels; px += kRowLanes) {
      const __m256d aa = _mm256_loadu_pd(in.pairWeight[q] + px);
      xx = Add(xx, aa, _mm256_load_pd(c.xx + px));
      xy = Add(xy, aa, _mm256_load_pd(c.xy + px));
      yy = Add(yy, aa, _mm256_load_pd(c.yy + px));
    }
    Store(xx, lanes->h[q][0]);
    Store(xy, lanes->h[q][1]);
    Store(yy, lanes->h[q][2]);
  }
  return pairs;
}

template <int kTaps>
PR_AVX2 void RowSums4(const RowInputs &in, RowSums *out) {
  Lanes4 l;
  const __m256d zero = _mm256_setzero_pd();
  l.n = l.r = l.m = l.rr = l.rm = l.squares = zero;
  for (auto &g : l.g) g[0] = g[1] = zero;
  Curvature curvature;
  out->offCount = 0;
  for (int px = 0; px < in.pixels; px += kRowLanes) {
    const Pixels4 p = SamplePixels4(in, px);
    if (p.off != 0)
      for (int j = 0; j < kRowLanes; ++j)
        if (p.off & (1 << j)) out->off[out->offCount++] = px + j;
    AddPixels4<kTaps>(in, px, p, &l, &curvature);
  }
  RowLanes lanes;
  Store(l.n, lanes.n);
  Store(l.r, lanes.r);
  Store(l.m, lanes.m);
  Store(l.rr, lanes.rr);
  Store(l.rm, lanes.rm);
  Store(l.squares, lanes.squares);
  for (int k = 0; k < kMaxTaps; ++k)
    for (int c = 0; c < 2; ++c) Store(l.g[k][c], lanes.g[k][c]);
  int summed = 0;
  if (in.terms == RowTerms::kFull) summed = SumCurvature<kTaps>(in, curvature, &lanes);
  for (int q = summed; q < kMaxTapPairs; ++q)
    for (auto &c : lanes.h[q]) Store(zero, c);
  StoreTotals(lanes, out);
}

}  // namespace

// A plain entry point: the AVX2 code stays behind it, so no caller is
// compiled for AVX2 by accident.
void RowSumsAvx2(const RowInputs &in, RowSums *out) {
  if (in.taps == kMaxTaps)
    RowSums4<kMaxTaps>(in, out);
  else
    RowSums4<0>(in, out);
}

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

RowSumsFunction ChooseRowSums(bool vector, const Plane &reference, int pixels, int margin) {
  const bool fits = reference.values.size() < (std::size_t{1} << 31) &&
                    pixels % kRowLanes == 0 && margin >= 1;
  return vector && fits && HasAvx2() ? RowSumsAvx2 : RowSumsPortable;
}

}  // namespace pairreg
