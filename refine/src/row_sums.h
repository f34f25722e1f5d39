// row_sums.h -- one pixel row of a refinement cell: each pixel mapped, sampled and weighted, and its Gauss-Newton terms summed along the row.
//
// Two implementations give the same bits: a portable one and one with AVX2
// (four pixels per vector), used only when the CPU has it. Both sum the
// pixels in kRowLanes fixed lanes (pixel px into lane px % kRowLanes) and
// add the lanes in one fixed order (LaneTotal), and neither fuses a
// product into a sum (the project builds with -ffp-contract=off), so every
// pixel's terms and every partial sum are the same numbers on both paths.
#ifndef PAIRREG_REFINE_ROW_SUMS_H
#define PAIRREG_REFINE_ROW_SUMS_H

#include "float_plane.h"

namespace pairreg {

// Pixels along a cell side, at most.
constexpr int kMaxCellPixels = 64;
// A cell reads up to 4 x 4 nodes: x taps times y taps.
constexpr int kMaxTaps = 4;
// Pairs (k, k2), k <= k2, of the x taps.
constexpr int kMaxTapPairs = kMaxTaps * (kMaxTaps + 1) / 2;
constexpr int kRowLanes = 4;

enum class RowTerms {
  kMoments,   // only what the gain and offset fit needs
  kGradient,  // and the gradient
  kFull,      // and the curvature
};

// Everything one row reads; pointers are borrowed.
struct RowInputs {
  const float *moving;        // the row's pixels of the cell
  const float *movingWeight;  // likewise, or null: every pixel weighs 1
  int pixels;                 // the cell's side, a multiple of kRowLanes
  int first, last;            // pixels first .. last - 1 lie inside the margins
  // Per x tap k: the node column blended along y for this row, and its
  // weight at every pixel of the row; per tap pair, the weights' product.
  int taps;
  const double *columnX, *columnY;
  const double (*tapWeight)[kMaxCellPixels];
  const double (*pairWeight)[kMaxCellPixels];
  const Plane *reference, *gradX, *gradY;
  const float *referenceWeight;  // null: every texel weighs 1
  float margin;                  // points this close to the reference's edge count as off it
  double gain, offset;
  RowTerms terms;
};

struct RowSums {
  double n = 0, r = 0, m = 0, rr = 0, rm = 0;  // weighted moments of r and m
  double squares = 0;                          // sum of w e^2
  double g[kMaxTaps][2] = {};                  // per x tap: sum of a_k w e (gx, gy)
  double h[kMaxTapPairs][3] = {};              // per tap pair: sum of a_k a_k2 w (gx gx, gx gy, gy gy)
  // The pixels of weight that were mapped off the reference, in order.
  int off[kMaxCellPixels];
  int offCount = 0;
};

// The pair index of taps k <= k2 among `taps` taps: (0,0), (0,1), .., (1,1), ..
inline int TapPair(int k, int k2, int taps) { return k * taps - k * (k - 1) / 2 + (k2 - k); }

// The fixed order in which both paths add their lanes.
inline double LaneTotal(const double *lanes) {
  return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// Per-lane partial sums, in RowSums' order, and their totals. Left unset
// by default: a path that sets every lane needs no zeros first.
struct RowLanes {
  double n[kRowLanes], r[kRowLanes], m[kRowLanes], rr[kRowLanes], rm[kRowLanes],
      squares[kRowLanes];
  double g[kMaxTaps][2][kRowLanes];
  double h[kMaxTapPairs][3][kRowLanes];
};

inline void StoreTotals(const RowLanes &l, RowSums *out) {
  out->n = LaneTotal(l.n);
  out->r = LaneTotal(l.r);
  out->m = LaneTotal(l.m);
  out->rr = LaneTotal(l.rr);
  out->rm = LaneTotal(l.rm);
  out->squares = LaneTotal(l.squares);
  for (int k = 0; k < kMaxTaps; ++k)
    for (int c = 0; c < 2; ++c) out->g[k][c] = LaneTotal(l.g[k][c]);
  for (int q = 0; q < kMaxTapPairs; ++q)
    for (int c = 0; c < 3; ++c) out->h[q][c] = LaneTotal(l.h[q][c]);
}

using RowSumsFunction = void (*)(const RowInputs &in, RowSums *out);

void RowSumsPortable(const RowInputs &in, RowSums *out);
// Needs a CPU with AVX2 (see HasAvx2), rows of whole vectors, a margin of
// at least a pixel and a reference of fewer than 2^31 texels (its texels
// are found by 32-bit offsets, never clamped).
void RowSumsAvx2(const RowInputs &in, RowSums *out);

bool HasAvx2();
// The AVX2 path where the CPU has it, `vector` asks for it and the rows
// (`pixels` long), the margin and the reference suit it, else the portable one.
RowSumsFunction ChooseRowSums(bool vector, const Plane &reference, int pixels, int margin);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_ROW_SUMS_H
