// similarity_math.h -- the per-pixel, per-thread and per-block arithmetic of the similarity kernel, for device and host alike.
//
// One 16 x 16 thread block covers a 32 x 32 pixel tile and yields six sums
// over the tile's valid pixels (n, sumA, sumAA, sumB, sumBB, sumAB). Every
// rounding step lives here once: the device kernel composes these functions
// around its barriers, the host evaluator composes the same functions over
// the threads of a block, so both produce the same bits.
//
// Rounding rules kept by every function below:
//  - Each + and * rounds on its own. nvcc would fuse a*b+c by default, so the
//    device side spells the operations with the _rn intrinsics, which it
//    never contracts; host code is built with -ffp-contract=off.
//  - The three fused terms (sumAA, sumBB, sumAB) use fmaf: one rounding for
//    the last product and the addition, as the device accumulates them.
//  - The node coordinate divides by the spacing with a correctly rounded
//    IEEE division (never a reciprocal).
//
// Linear filtering (the map and the reference), as a texture unit does it:
//  - x = u - 0.5, i = floor(x), alpha = x - i (exact in float for the
//    clamped range below), then alpha is held with 8 fractional bits:
//    rounded to the nearest multiple of 1/256, ties to even. 255.5/256 and
//    above round up to 1.0, which the 9-bit weight format holds.
//  - Indices i and i + 1 are clamped to [0, size - 1].
//  - The filter is separable, rows first:
//      top    = Lerp(T[i, j],     T[i+1, j],     alpha)
//      bottom = Lerp(T[i, j + 1], T[i+1, j + 1], alpha)
//      value  = Lerp(top, bottom, beta)
//    with Lerp(p, q, w) = p + w * (q - p), three roundings. This equals the
//    four-weight form in exact arithmetic; this order was chosen because it
//    returns a clamped edge texel exactly (q == p gives p + 0) and lets the
//    host share the row pass between the pixels of a row.
//  - A coordinate outside the texture, infinite or NaN is first clamped to
//    [-1, size] (NaN to -1): the fetch then returns the same edge texel as
//    clamping the indices would, and never reads out of range. A NaN
//    coordinate therefore reads texel 0, so an invalid pixel (weight 0)
//    adds exact zeros to the sums instead of NaN.
#ifndef PAIRREG_ENGINE_SIMILARITY_MATH_H
#define PAIRREG_ENGINE_SIMILARITY_MATH_H

#include <math.h>

#ifdef __CUDACC__
#define PR_HD __host__ __device__
#else
#define PR_HD
#endif

namespace pairreg {
namespace simmath {

// Block shape: the thread numbering, the pixel offset of 16 and the
// reduction strides below all assume it.
constexpr int kBlockSide = 16;
constexpr int kBlockThreads = kBlockSide * kBlockSide;  // 256
constexpr int kTileSide = 2 * kBlockSide;               // 32 pixels
constexpr int kWarpLanes = 32;
constexpr int kSums = 6;  // n, sumA, sumAA, sumB, sumBB, sumAB
// Shared-memory layout of the block: thread t's entry of sum k is at
// kBlockThreads * k + t.
constexpr int kSharedFloats = kSums * kBlockThreads;  // 1536

enum SumIndex { kN = 0, kA = 1, kAA = 2, kB = 3, kBB = 4, kAB = 5 };

// Strides of the block reduction, each half the one before: 128 and 64 with
// barriers, then 32, 16, 8, 4, 2, 1 inside the first warp without barriers.
// Plain scalars rather than tables, so that device code can read them too.
constexpr int kFirstBarrierStride = kBlockThreads / 2;  // 128
constexpr int kFirstWarpStride = kWarpLanes;            // 32

// --- Single roundings, never contracted -------------------------------------

PR_HD inline float Add(float a, float b) {
#ifdef __CUDA_ARCH__
  return __fadd_rn(a, b);
#else
  return a + b;
#endif
}

PR_HD inline float Sub(float a, float b) {
#ifdef __CUDA_ARCH__
  return __fsub_rn(a, b);
#else
  return a - b;
#endif
}

PR_HD inline float Mul(float a, float b) {
#ifdef __CUDA_ARCH__
  return __fmul_rn(a, b);
#else
  return a * b;
#endif
}

PR_HD inline float Div(float a, float b) {
#ifdef __CUDA_ARCH__
  return __fdiv_rn(a, b);
#else
  return a / b;
#endif
}

// a * b + c with one rounding.
PR_HD inline float Fma(float a, float b, float c) { return fmaf(a, b, c); }

// --- Coordinates and weights -------------------------------------------------

// Unnormalised map coordinate of pixel column (or row) p:
// (p + 0.5) / spacing + 0.5, so that pixel centre p + 0.5 falls at node
// coordinate (p + 0.5) / spacing under the linear filter.
PR_HD inline float NodeCoordinate(unsigned p, float spacing) {
  return Add(Div(Add(static_cast<float>(p), 0.5f), spacing), 0.5f);
}

// Reference coordinate of a map value: the value times the spacing, with no
// half-pixel offset.
PR_HD inline float ReferenceCoordinate(float mapValue, float spacing) {
  return Mul(mapValue, spacing);
}

// A filter weight held with 8 fractional bits: the nearest multiple of
// 1/256, ties to even, for 0 <= alpha < 1. Adding 2^23 leaves no fraction
// bits in the sum, so that addition is the rounding; every other step is
// exact.
PR_HD inline float QuantiseWeight(float alpha) {
  const float kRounder = 8388608.0f;  // 2^23
  return Mul(Sub(Add(Mul(alpha, 256.0f), kRounder), kRounder), 1.0f / 256.0f);
}

// p + w * (q - p): the step between two texels at weight w.
PR_HD inline float Lerp(float p, float q, float w) {
  return Add(p, Mul(w, Sub(q, p)));
}

// Bilinear combination of four texels (column i, i + 1; row j, j + 1) with
// the quantised weights alpha (of column i + 1) and beta (of row j + 1).
PR_HD inline float LinearFilter(float t00, float t10, float t01, float t11,
                                float alpha, float beta) {
  return Lerp(Lerp(t00, t10, alpha), Lerp(t01, t11, alpha), beta);
}

PR_HD inline int ClampIndex(int i, int size) {
  return i < 0 ? 0 : (i > size - 1 ? size - 1 : i);
}

// Bounds a texel-space position to [-1, size], NaN to -1. Within the bound
// floor() and the int conversion are exact; beyond it both neighbours clamp
// to the same edge texel anyway.
PR_HD inline float BoundTexelPosition(float x, int size) {
  const float low = -1.0f;
  const float high = static_cast<float>(size);
  x = (x >= low) ? x : low;
  return (x <= high) ? x : high;
}

// The two texels and the weight of the second along one axis of a linear
// fetch at unnormalised coordinate `coord` on an axis of `size` texels.
struct LinearTap {
  int i0;
  int i1;
  float weight;
  int base;  // the unclamped floor, in [-1, size]
};

PR_HD inline LinearTap LinearTapAt(float coord, int size) {
  const float x = BoundTexelPosition(Sub(coord, 0.5f), size);
  const float base = floorf(x);
  const int i = static_cast<int>(base);
  LinearTap tap;
  tap.i0 = ClampIndex(i, size);
  tap.i1 = ClampIndex(i + 1, size);
  tap.weight = QuantiseWeight(Sub(x, base));
  tap.base = i;
  return tap;
}

// The texel of a point fetch at unnormalised coordinate `coord`.
PR_HD inline int PointIndexAt(float coord, int size) {
  return ClampIndex(static_cast<int>(floorf(BoundTexelPosition(coord, size))),
                    size);
}

// --- Fetches from plain texel arrays ------------------------------------------

// A 2-D array of one float component: texel (i, j) is at
// texels[(j * width + i) * pitch], so pitch 2 reads one component of an
// interleaved two-float texel.
struct TexelPlane {
  const float *texels;
  int pitch;
  int width;
  int height;
};

PR_HD inline float TexelAt(const TexelPlane &plane, int i, int j) {
  return plane.texels[(j * plane.width + i) * plane.pitch];
}

// The linear filter over the four texels that taps tx and ty select.
PR_HD inline float FilterTaps(const TexelPlane &plane, const LinearTap &tx,
                              const LinearTap &ty) {
  return LinearFilter(TexelAt(plane, tx.i0, ty.i0), TexelAt(plane, tx.i1, ty.i0),
                      TexelAt(plane, tx.i0, ty.i1), TexelAt(plane, tx.i1, ty.i1),
                      tx.weight, ty.weight);
}

// Linear filter with clamp at unnormalised (u, v).
PR_HD inline float FetchLinear(const TexelPlane &plane, float u, float v) {
  return FilterTaps(plane, LinearTapAt(u, plane.width), LinearTapAt(v, plane.height));
}

PR_HD inline float Least(float p, float q) { return q < p ? q : p; }

// The least of the four texels that taps tx and ty select, whatever their
// filter weights: a texel of weight 0 must not count at any fraction.
PR_HD inline float LeastOfTaps(const TexelPlane &plane, const LinearTap &tx,
                               const LinearTap &ty) {
  return Least(Least(TexelAt(plane, tx.i0, ty.i0), TexelAt(plane, tx.i1, ty.i0)),
               Least(TexelAt(plane, tx.i0, ty.i1), TexelAt(plane, tx.i1, ty.i1)));
}

// Point filter with clamp at unnormalised (u, v).
PR_HD inline float FetchPoint(const TexelPlane &plane, float u, float v) {
  return TexelAt(plane, PointIndexAt(u, plane.width),
                 PointIndexAt(v, plane.height));
}

// --- One pixel ---------------------------------------------------------------

// 1 when the map value lies in [0, limitX) x [0, limitY), else 0. Ordered
// comparisons: a NaN component gives 0.
PR_HD inline float PixelWeight(float mx, float my, float limitX, float limitY) {
  return (mx >= 0.0f && mx < limitX && my >= 0.0f && my < limitY) ? 1.0f : 0.0f;
}

// The weight of a pixel under masks: its validity, its own weight and the
// least weight of the reference texels its fetch reads, in this order.
PR_HD inline float MaskedWeight(float valid, float moving, float reference) {
  return Mul(Mul(valid, moving), reference);
}

// What one pixel contributes: its weight w, the moving value a and the
// reference value b seen through the map.
struct PixelTerms {
  float w;
  float a;
  float b;
};

// The three textures of a level as plain arrays: the map's two components,
// the moving image and the reference.
struct LevelTexels {
  TexelPlane mapX;
  TexelPlane mapY;
  TexelPlane image;
  TexelPlane reference;
};

// Samples pixel (px, py): the map at its node coordinates, the image at its
// centre, the reference at the mapped point. All three fetches happen
// whatever the weight.
PR_HD inline PixelTerms SamplePixel(const LevelTexels &tex, unsigned px,
                                    unsigned py, float spacing, float limitX,
                                    float limitY) {
  const float u = NodeCoordinate(px, spacing);
  const float v = NodeCoordinate(py, spacing);
  const float mx = FetchLinear(tex.mapX, u, v);
  const float my = FetchLinear(tex.mapY, u, v);
  PixelTerms p;
  p.a = FetchPoint(tex.image, Add(static_cast<float>(px), 0.5f),
                   Add(static_cast<float>(py), 0.5f));
  p.b = FetchLinear(tex.reference, ReferenceCoordinate(mx, spacing),
                    ReferenceCoordinate(my, spacing));
  p.w = PixelWeight(mx, my, limitX, limitY);
  return p;
}

// --- One thread ----------------------------------------------------------------

// Adds one pixel to a thread's six sums; a * w and b * w are exact without
// masks (w is 0 or 1), the squared and cross terms are fused.
PR_HD inline void AccumulatePixel(float sums[kSums], float w, float a,
                                  float b) {
  const float aw = Mul(a, w);
  const float bw = Mul(b, w);
  sums[kN] = Add(sums[kN], w);
  sums[kA] = Add(sums[kA], aw);
  sums[kAA] = Fma(a, aw, sums[kAA]);
  sums[kB] = Add(sums[kB], bw);
  sums[kBB] = Fma(b, bw, sums[kBB]);
  sums[kAB] = Fma(a, bw, sums[kAB]);
}

// Offsets of a thread's four pixels from its base pixel, in the order they
// are visited and summed: (0, 0), (16, 0), (16, 16), (0, 16).
PR_HD inline unsigned VisitDx(int visit) {
  return (visit == 1 || visit == 2) ? kBlockSide : 0u;
}
PR_HD inline unsigned VisitDy(int visit) { return visit >= 2 ? kBlockSide : 0u; }

// Base pixel of thread (tx, ty) in block (bx, by): the first of its four.
PR_HD inline unsigned ThreadBaseX(unsigned bx, unsigned tx) {
  return 2u * bx * kBlockSide + tx;
}
PR_HD inline unsigned ThreadBaseY(unsigned by, unsigned ty) {
  return 2u * by * kBlockSide + ty;
}

// A thread's six sums over its four pixels in visiting order; `sample` is
// called as sample(px, py) and returns PixelTerms.
template <typename Sampler>
PR_HD inline void ThreadSums(const Sampler &sample, unsigned baseX,
                             unsigned baseY, float sums[kSums]) {
  for (int k = 0; k < kSums; ++k) sums[k] = 0.0f;
  for (int visit = 0; visit < 4; ++visit) {
    const PixelTerms p = sample(baseX + VisitDx(visit), baseY + VisitDy(visit));
    AccumulatePixel(sums, p.w, p.a, p.b);
  }
}

// --- The block reduction ---------------------------------------------------------

// Thread t stores its running sums into the block's shared array.
template <typename Shared>
PR_HD inline void StoreThreadSums(Shared *sdata, int t,
                                  const float running[kSums]) {
  for (int k = 0; k < kSums; ++k) sdata[kBlockThreads * k + t] = running[k];
}

// The first half of a reduction step of thread t: adds the partner's
// entries at t + stride to the running sums, k = 0 to 5 in order. In the
// warp steps the device passes a volatile pointer, so every partner read
// goes to shared memory.
template <typename Shared>
PR_HD inline void AddPartnerSums(const Shared *sdata, int t, int stride,
                                 float running[kSums]) {
  for (int k = 0; k < kSums; ++k) {
    running[k] = Add(running[k], sdata[kBlockThreads * k + t + stride]);
  }
}

// One reduction step of thread t: the partner's entries added, then the new
// sums stored. A thread never reads its own entries here, so this equals
// reading and storing sum by sum. Where the lanes of a warp do not run in
// lockstep, the device splits the step and lets the warp meet in between
// (AddPartnerSums, __syncwarp, StoreThreadSums): otherwise lane t + stride
// may store before lane t has read its entry.
template <typename Shared>
PR_HD inline void ReduceStep(Shared *sdata, int t, int stride,
                             float running[kSums]) {
  AddPartnerSums(sdata, t, stride, running);
  StoreThreadSums(sdata, t, running);
}

// The whole reduction of one block, threads taken one after another, for
// hosts: `sdata` holds every thread's stored sums (kSharedFloats floats);
// on return sdata[kBlockThreads * k] is the block's sum k.
//
// The barrier strides run threads t < stride. The warp strides run all 32
// lanes, as the device does: in lockstep every lane reads its partner's
// entry before any lane stores. Visiting the lanes in ascending order gives
// exactly that, because lane t's partner t + stride has not yet stored in
// this step and lane t's own entry is read only by lane t - stride, which
// has already run. A thread's running sums always equal its stored entries,
// so they are read back from `sdata`.
inline void ReduceBlockSequential(float *sdata) {
  float running[kSums];
  for (int stride = kFirstBarrierStride; stride > kFirstWarpStride; stride /= 2) {
    for (int t = 0; t < stride; ++t) {
      for (int k = 0; k < kSums; ++k) running[k] = sdata[kBlockThreads * k + t];
      ReduceStep(sdata, t, stride, running);
    }
  }
  for (int stride = kFirstWarpStride; stride >= 1; stride /= 2) {
    for (int t = 0; t < kWarpLanes; ++t) {
      for (int k = 0; k < kSums; ++k) running[k] = sdata[kBlockThreads * k + t];
      ReduceStep(sdata, t, stride, running);
    }
  }
}

}  // namespace simmath
}  // namespace pairreg

#endif  // PAIRREG_ENGINE_SIMILARITY_MATH_H
