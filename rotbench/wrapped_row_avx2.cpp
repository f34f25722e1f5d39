// wrapped_row_avx2.cpp -- eight pixels of a transformKernel row per step with AVX2: the rotated coordinates and a wrapped bilinear fetch, same bits as the emulated texture unit.
//
// Each vector operation is the twin of one scalar single rounding in the
// order the emulated fetch takes them. _mm256_max_ps / _mm256_min_ps return
// their second operand on NaN and on equality, exactly as the bound's
// ordered selects do; floor, the conversion of values in [-1, size] and
// the integer wrap are exact. The project builds with -ffp-contract=off,
// so no product and sum is fused behind our back. Built for AVX2 by
// function attribute only: the rest of the program still runs without it.
#include <immintrin.h>

#include "wrapped_row.h"

namespace pairreg {

#define PR_AVX2 __attribute__((target("avx2,fma")))
// Called rather than folded in, the helpers would pass every vector through memory.
#define PR_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace {

constexpr int kLanes = 8;

// The two wrapped texel indices along one axis and the weight of the second.
struct Taps8 {
  __m256i i0;
  __m256i i1;
  __m256 weight;
};

// Nearest multiple of 1/256, ties to even: adding 2^23 leaves no fraction
// bits, so that addition is the one rounding.
PR_AVX2_INLINE __m256 QuantiseWeight8(__m256 alpha) {
  const __m256 rounder = _mm256_set1_ps(8388608.0f);  // 2^23
  const __m256 scaled = _mm256_mul_ps(alpha, _mm256_set1_ps(256.0f));
  return _mm256_mul_ps(_mm256_sub_ps(_mm256_add_ps(scaled, rounder), rounder),
                       _mm256_set1_ps(1.0f / 256.0f));
}

// i in [-1, size] taken modulo size.
PR_AVX2_INLINE __m256i Wrap8(__m256i i, __m256i size) {
  const __m256i negative = _mm256_cmpgt_epi32(_mm256_setzero_si256(), i);
  i = _mm256_add_epi32(i, _mm256_and_si256(negative, size));
  const __m256i beyond = _mm256_cmpgt_epi32(i, _mm256_sub_epi32(size, _mm256_set1_epi32(1)));
  return _mm256_sub_epi32(i, _mm256_and_si256(beyond, size));
}

// Normalised coordinate s wrapped to its fractional part, scaled to texels,
// shifted by half a texel and bounded, then split into taps.
PR_AVX2_INLINE Taps8 WrappedTaps8(__m256 s, int size) {
  const __m256 sizeF = _mm256_set1_ps(static_cast<float>(size));
  const __m256 position = _mm256_mul_ps(_mm256_sub_ps(s, _mm256_floor_ps(s)), sizeF);
  __m256 x = _mm256_sub_ps(position, _mm256_set1_ps(0.5f));
  x = _mm256_max_ps(x, _mm256_set1_ps(-1.0f));
  x = _mm256_min_ps(x, sizeF);
  const __m256 base = _mm256_floor_ps(x);
  const __m256i i = _mm256_cvttps_epi32(base);
  const __m256i sizeI = _mm256_set1_epi32(size);
  Taps8 taps;
  taps.i0 = Wrap8(i, sizeI);
  taps.i1 = Wrap8(_mm256_add_epi32(i, _mm256_set1_epi32(1)), sizeI);
  taps.weight = QuantiseWeight8(_mm256_sub_ps(x, base));
  return taps;
}

PR_AVX2_INLINE __m256 Lerp8(__m256 p, __m256 q, __m256 w) {
  return _mm256_add_ps(p, _mm256_mul_ps(w, _mm256_sub_ps(q, p)));
}

PR_AVX2_INLINE __m256 Gather(const float *texels, __m256i row, __m256i column) {
  return _mm256_i32gather_ps(texels, _mm256_add_epi32(row, column), 4);
}

PR_AVX2_INLINE __m256 FetchWrappedLinear8(const TexelArray &source, __m256 tu, __m256 tv) {
  const Taps8 tx = WrappedTaps8(tu, source.width);
  const Taps8 ty = WrappedTaps8(tv, source.height);
  const __m256i width = _mm256_set1_epi32(source.width);
  const __m256i top = _mm256_mullo_epi32(ty.i0, width);
  const __m256i bottom = _mm256_mullo_epi32(ty.i1, width);
  const __m256 upper = Lerp8(Gather(source.texels, top, tx.i0),
                             Gather(source.texels, top, tx.i1), tx.weight);
  const __m256 lower = Lerp8(Gather(source.texels, bottom, tx.i0),
                             Gather(source.texels, bottom, tx.i1), tx.weight);
  return Lerp8(upper, lower, ty.weight);
}

}  // namespace

PR_AVX2 int TransformRowAvx2(const TexelArray &source, const float *columnCos,
                             const float *columnSin, rotation::AxisTerms row, int count,
                             float *out) {
  const __m256 rowCos = _mm256_set1_ps(row.timesCos);
  const __m256 rowSin = _mm256_set1_ps(row.timesSin);
  const __m256 half = _mm256_set1_ps(0.5f);
  int x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    // rotation::SourceCoordinate, lane by lane.
    const __m256 tu = _mm256_add_ps(_mm256_sub_ps(_mm256_loadu_ps(columnCos + x), rowSin), half);
    const __m256 tv = _mm256_add_ps(_mm256_add_ps(rowCos, _mm256_loadu_ps(columnSin + x)), half);
    _mm256_storeu_ps(out + x, FetchWrappedLinear8(source, tu, tv));
  }
  return x;
}

bool TransformRowAvx2Supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

}  // namespace pairreg
