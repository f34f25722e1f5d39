// tile_sums_avx2.cpp -- a tile's sums with AVX2 and FMA, eight threads of a block row per vector, same bits as the portable path.
//
// Every operation below is the vector twin of one in similarity_math.h, in
// the same order: _mm256_max_ps / _mm256_min_ps return their second operand
// on NaN and equality, exactly as the bound's ordered selects do; floor,
// truncation and the integer clamps are exact; the fused terms use the FMA
// instruction, which rounds once, as fmaf does, and no other product is
// fused (the project builds with -ffp-contract=off; the tests compare both
// paths bit for bit). The code is built for AVX2 by function attribute
// only, so the rest of the program still runs on CPUs without it.
#include <immintrin.h>

#include "similarity_math.h"
#include "tile_sums.h"

namespace pairreg {

namespace sm = simmath;

#define PR_AVX2 __attribute__((target("avx2,fma")))
// The per-pixel helpers must fold into their loops: called, they would pass
// every vector through memory.
#define PR_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace {

constexpr int kLanes = 8;

PR_AVX2_INLINE __m256 Lerp8(__m256 p, __m256 q, __m256 w) {
  return _mm256_add_ps(p, _mm256_mul_ps(w, _mm256_sub_ps(q, p)));
}

PR_AVX2_INLINE __m256 QuantiseWeight8(__m256 alpha) {
  const __m256 rounder = _mm256_set1_ps(8388608.0f);  // 2^23
  const __m256 scaled = _mm256_mul_ps(alpha, _mm256_set1_ps(256.0f));
  return _mm256_mul_ps(
      _mm256_sub_ps(_mm256_add_ps(scaled, rounder), rounder),
      _mm256_set1_ps(1.0f / 256.0f));
}

// One axis of the reference's linear fetch at texel-space coordinate
// `coord` (the scaled map value), as simmath::LinearTapAt; `base` is the
// unclamped floor, in [-1, size].
struct Tap8 {
  __m256i base;
  __m256 weight;
};

PR_AVX2_INLINE Tap8 LinearTap8(__m256 coord, int size) {
  __m256 x = _mm256_sub_ps(coord, _mm256_set1_ps(0.5f));
  x = _mm256_max_ps(x, _mm256_set1_ps(-1.0f));
  x = _mm256_min_ps(x, _mm256_set1_ps(static_cast<float>(size)));
  const __m256 base = _mm256_floor_ps(x);
  Tap8 tap;
  tap.base = _mm256_cvttps_epi32(base);
  tap.weight = QuantiseWeight8(_mm256_sub_ps(x, base));
  return tap;
}

PR_AVX2_INLINE __m256i ClampIndex8(__m256i i, int size) {
  return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()),
                          _mm256_set1_epi32(size - 1));
}

PR_AVX2_INLINE __m256 Gather(const float *base, __m256i index) {
  return _mm256_i32gather_ps(base, index, 4);
}

// The row pass of the map filter for the tile's 32 columns.
PR_AVX2 void MapRowPass8(const TileInputs &in, int x0, int jFirst, int jLast,
                         const TileScratch &s) {
  for (int c = 0; c < sm::kTileSide; c += kLanes) {
    const __m256i i0 = _mm256_loadu_si256(
        reinterpret_cast<const __m256i *>(in.colI0 + x0 + c));
    const __m256i i1 = _mm256_loadu_si256(
        reinterpret_cast<const __m256i *>(in.colI1 + x0 + c));
    const __m256 alpha = _mm256_loadu_ps(in.colAlpha + x0 + c);
    for (int j = jFirst; j <= jLast; ++j) {
      const float *rowX = in.mapX + j * in.nodesX;
      const float *rowY = in.mapY + j * in.nodesX;
      const int out = (j - jFirst) * sm::kTileSide + c;
      _mm256_storeu_ps(s.rowX + out,
                       Lerp8(Gather(rowX, i0), Gather(rowX, i1), alpha));
      _mm256_storeu_ps(s.rowY + out,
                       Lerp8(Gather(rowY, i0), Gather(rowY, i1), alpha));
    }
  }
}

// Terms of eight neighbouring pixels of one row.
struct Pixels8 {
  __m256 w, a, b;
};

// Per pixel row: the two rows of the row pass and the weight between them.
struct RowTaps {
  const float *topX, *bottomX, *topY, *bottomY;
  __m256 beta;
  const float *image;
  const float *imageWeight;  // null without a moving weight plane
};

PR_AVX2_INLINE RowTaps RowTapsAt(const TileInputs &in, int x0, int py,
                                 int jFirst, const TileScratch &s) {
  const int top = (in.rowJ0[py] - jFirst) * sm::kTileSide;
  const int bottom = (in.rowJ1[py] - jFirst) * sm::kTileSide;
  RowTaps r;
  r.topX = s.rowX + top;
  r.bottomX = s.rowX + bottom;
  r.topY = s.rowY + top;
  r.bottomY = s.rowY + bottom;
  r.beta = _mm256_set1_ps(in.rowBeta[py]);
  r.image = in.image + py * in.width + x0;
  r.imageWeight =
      in.imageWeight != nullptr ? in.imageWeight + py * in.width + x0 : nullptr;
  return r;
}

// Columns i and i + 1 of eight texel pairs that start at offsets `at`: one
// 8-byte load per pair, then split into the left and right texels.
PR_AVX2_INLINE void LoadPairs8(const float *texels, const int *at, __m256 *left,
                               __m256 *right) {
  auto pair = [&](int k) {
    return _mm_castsi128_ps(
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(texels + at[k])));
  };
  auto two = [&](int k) {
    return _mm_loadh_pi(pair(k), reinterpret_cast<const __m64 *>(texels + at[k + 1]));
  };
  const __m256 low = _mm256_set_m128(two(4), two(0));   // l0 r0 l1 r1 | l4 r4 l5 r5
  const __m256 high = _mm256_set_m128(two(6), two(2));  // l2 r2 l3 r3 | l6 r6 l7 r7
  *left = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
  *right = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}

// The reference's linear fetch for eight pixels. When every lane's four
// texels lie inside the reference, clamping changes no index and each row's
// two texels are neighbours in memory; otherwise the indices are clamped
// one by one. Both read the same texels, so the bits agree.
PR_AVX2_INLINE __m256 FetchReference8(const TileInputs &in, const Tap8 &tx,
                                      const Tap8 &ty) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i outside = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpgt_epi32(zero, tx.base),
                      _mm256_cmpgt_epi32(tx.base, _mm256_set1_epi32(in.refWidth - 2))),
      _mm256_or_si256(_mm256_cmpgt_epi32(zero, ty.base),
                      _mm256_cmpgt_epi32(ty.base, _mm256_set1_epi32(in.refHeight - 2))));
  const __m256i width = _mm256_set1_epi32(in.refWidth);
  __m256 t00, t10, t01, t11;
  if (_mm256_testz_si256(outside, outside)) {
    alignas(32) int top[kLanes], bottom[kLanes];
    const __m256i first = _mm256_add_epi32(_mm256_mullo_epi32(ty.base, width), tx.base);
    _mm256_store_si256(reinterpret_cast<__m256i *>(top), first);
    _mm256_store_si256(reinterpret_cast<__m256i *>(bottom), _mm256_add_epi32(first, width));
    LoadPairs8(in.reference, top, &t00, &t10);
    LoadPairs8(in.reference, bottom, &t01, &t11);
  } else {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i i0 = ClampIndex8(tx.base, in.refWidth);
    const __m256i i1 = ClampIndex8(_mm256_add_epi32(tx.base, one), in.refWidth);
    const __m256i row0 = _mm256_mullo_epi32(ClampIndex8(ty.base, in.refHeight), width);
    const __m256i row1 = _mm256_mullo_epi32(
        ClampIndex8(_mm256_add_epi32(ty.base, one), in.refHeight), width);
    t00 = Gather(in.reference, _mm256_add_epi32(row0, i0));
    t10 = Gather(in.reference, _mm256_add_epi32(row0, i1));
    t01 = Gather(in.reference, _mm256_add_epi32(row1, i0));
    t11 = Gather(in.reference, _mm256_add_epi32(row1, i1));
  }
  return Lerp8(Lerp8(t00, t10, tx.weight), Lerp8(t01, t11, tx.weight), ty.weight);
}

// The least weight of the reference texels each lane's fetch reads, as
// LeastWeightAt picks it (1 without a reference weight plane).
PR_AVX2_INLINE __m256 LeastReferenceWeight8(const TileInputs &in, const Tap8 &tx,
                                            const Tap8 &ty) {
  if (in.leastReferenceWeight == nullptr) return _mm256_set1_ps(1.0f);
  const __m256i low = _mm256_set1_epi32(-1);
  const __m256i column = _mm256_min_epi32(_mm256_max_epi32(tx.base, low),
                                          _mm256_set1_epi32(in.refWidth - 1));
  const __m256i row = _mm256_min_epi32(_mm256_max_epi32(ty.base, low),
                                       _mm256_set1_epi32(in.refHeight - 1));
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i at = _mm256_add_epi32(
      _mm256_mullo_epi32(_mm256_add_epi32(row, one), _mm256_set1_epi32(in.refWidth + 1)),
      _mm256_add_epi32(column, one));
  return Gather(in.leastReferenceWeight, at);
}

// Pixels c .. c + 7 of a tile row, as simmath::SamplePixel; kWeighted
// weighs them as simmath::MaskedWeight.
template <bool kWeighted>
PR_AVX2_INLINE Pixels8 SamplePixels8(const TileInputs &in, const RowTaps &r,
                                     int c) {
  const __m256 mx = Lerp8(_mm256_loadu_ps(r.topX + c),
                          _mm256_loadu_ps(r.bottomX + c), r.beta);
  const __m256 my = Lerp8(_mm256_loadu_ps(r.topY + c),
                          _mm256_loadu_ps(r.bottomY + c), r.beta);
  Pixels8 p;
  p.a = _mm256_loadu_ps(r.image + c);

  const __m256 spacing = _mm256_set1_ps(in.spacing);
  const Tap8 tx = LinearTap8(_mm256_mul_ps(mx, spacing), in.refWidth);
  const Tap8 ty = LinearTap8(_mm256_mul_ps(my, spacing), in.refHeight);
  p.b = FetchReference8(in, tx, ty);

  const __m256 zero = _mm256_setzero_ps();
  const __m256 inside = _mm256_and_ps(
      _mm256_and_ps(_mm256_cmp_ps(mx, zero, _CMP_GE_OQ),
                    _mm256_cmp_ps(mx, _mm256_set1_ps(in.limitX), _CMP_LT_OQ)),
      _mm256_and_ps(_mm256_cmp_ps(my, zero, _CMP_GE_OQ),
                    _mm256_cmp_ps(my, _mm256_set1_ps(in.limitY), _CMP_LT_OQ)));
  p.w = _mm256_and_ps(inside, _mm256_set1_ps(1.0f));
  if (kWeighted) {
    const __m256 moving = r.imageWeight != nullptr ? _mm256_loadu_ps(r.imageWeight + c)
                                                   : _mm256_set1_ps(1.0f);
    p.w = _mm256_mul_ps(_mm256_mul_ps(p.w, moving), LeastReferenceWeight8(in, tx, ty));
  }
  return p;
}

// simmath::AccumulatePixel for eight threads.
PR_AVX2_INLINE void Accumulate8(__m256 sums[sm::kSums], const Pixels8 &p) {
  const __m256 aw = _mm256_mul_ps(p.a, p.w);
  const __m256 bw = _mm256_mul_ps(p.b, p.w);
  sums[sm::kN] = _mm256_add_ps(sums[sm::kN], p.w);
  sums[sm::kA] = _mm256_add_ps(sums[sm::kA], aw);
  sums[sm::kAA] = _mm256_fmadd_ps(p.a, aw, sums[sm::kAA]);
  sums[sm::kB] = _mm256_add_ps(sums[sm::kB], bw);
  sums[sm::kBB] = _mm256_fmadd_ps(p.b, bw, sums[sm::kBB]);
  sums[sm::kAB] = _mm256_fmadd_ps(p.a, bw, sums[sm::kAB]);
}

// Threads (tx .. tx + 7, ty): pixels (X, Y), (X + 16, Y), (X + 16, Y + 16),
// (X, Y + 16) summed in that order, stored at the threads' shared entries.
template <bool kWeighted>
PR_AVX2 void ThreadSums8(const TileInputs &in, const RowTaps &upper,
                         const RowTaps &lower, int tx, int ty, float *sdata) {
  __m256 sums[sm::kSums];
  for (int k = 0; k < sm::kSums; ++k) sums[k] = _mm256_setzero_ps();
  Accumulate8(sums, SamplePixels8<kWeighted>(in, upper, tx));
  Accumulate8(sums, SamplePixels8<kWeighted>(in, upper, tx + sm::kBlockSide));
  Accumulate8(sums, SamplePixels8<kWeighted>(in, lower, tx + sm::kBlockSide));
  Accumulate8(sums, SamplePixels8<kWeighted>(in, lower, tx));
  const int t = sm::kBlockSide * ty + tx;
  for (int k = 0; k < sm::kSums; ++k) {
    _mm256_storeu_ps(sdata + sm::kBlockThreads * k + t, sums[k]);
  }
}

// The block reduction as the tree that feeds thread 0: at every stride,
// entries t < stride gain entry t + stride. The device's other lanes in
// the warp steps compute values that never reach thread 0, so the tree
// gives thread 0's sums bit for bit.
PR_AVX2 void ReduceTree(float *sdata) {
  for (int k = 0; k < sm::kSums; ++k) {
    float *sum = sdata + sm::kBlockThreads * k;
    for (int stride = sm::kBlockThreads / 2; stride >= kLanes; stride /= 2) {
      for (int t = 0; t < stride; t += kLanes) {
        _mm256_storeu_ps(sum + t, _mm256_add_ps(_mm256_loadu_ps(sum + t),
                                                _mm256_loadu_ps(sum + t + stride)));
      }
    }
    for (int stride = kLanes / 2; stride >= 1; stride /= 2) {
      for (int t = 0; t < stride; ++t) sum[t] = sum[t] + sum[t + stride];
    }
  }
}

// The image rows of the tile to the right, usually the next one computed:
// its 32 rows lie a row pitch apart, a stride the hardware prefetcher does
// not follow.
PR_AVX2_INLINE void PrefetchNextTile(const TileInputs &in, int x0, int y0) {
  const int next = x0 + sm::kTileSide;
  if (next >= in.width) return;
  for (int r = 0; r < sm::kTileSide; ++r) {
    const float *row = in.image + (y0 + r) * in.width + next;
    _mm_prefetch(reinterpret_cast<const char *>(row), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char *>(row + 16), _MM_HINT_T0);
  }
}

template <bool kWeighted>
PR_AVX2 void TileSums8(const TileInputs &in, int bx, int by,
                       const TileScratch &s, float *out) {
  const int x0 = bx * sm::kTileSide, y0 = by * sm::kTileSide;
  const int jFirst = in.rowJ0[y0];
  MapRowPass8(in, x0, jFirst, in.rowJ1[y0 + sm::kTileSide - 1], s);
  PrefetchNextTile(in, x0, y0);
  for (int ty = 0; ty < sm::kBlockSide; ++ty) {
    const RowTaps upper = RowTapsAt(in, x0, y0 + ty, jFirst, s);
    const RowTaps lower = RowTapsAt(in, x0, y0 + ty + sm::kBlockSide, jFirst, s);
    for (int tx = 0; tx < sm::kBlockSide; tx += kLanes) {
      ThreadSums8<kWeighted>(in, upper, lower, tx, ty, s.sdata);
    }
  }
  ReduceTree(s.sdata);
  for (int k = 0; k < sm::kSums; ++k) out[k] = s.sdata[sm::kBlockThreads * k];
}

}  // namespace

// A plain entry point: the AVX2 code stays behind it, so no caller is
// compiled for AVX2 by accident.
void TileSumsAvx2(const TileInputs &in, int bx, int by, const TileScratch &s,
                  float *out) {
  if (in.imageWeight != nullptr || in.leastReferenceWeight != nullptr) {
    TileSums8<true>(in, bx, by, s, out);
  } else {
    TileSums8<false>(in, bx, by, s, out);
  }
}

bool HasAvx2Fma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

TileSumsFunction FastestTileSums() {
  return HasAvx2Fma() ? TileSumsAvx2 : TileSumsPortable;
}

}  // namespace pairreg
