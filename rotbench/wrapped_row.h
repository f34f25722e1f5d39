// wrapped_row.h -- a row of the emulated transformKernel eight pixels at a time with AVX2, for the texture setting the benchmark binds.
//
// For a one-float texture that wraps on both axes, filters linearly and
// takes normalised coordinates, the emulated texture unit's fetch is a
// fixed sequence of single roundings: the fractional part, the scale to
// texels, the bound to [-1, size], the floor, the weights held with 8
// fractional bits, the wrapped indices and the rows-first bilinear filter.
// The vector path repeats that sequence lane by lane, so it returns the
// same bits as devrt::emu::Fetch (the tests compare them); the emulated
// kernel uses it for whole groups of eight and Fetch for the rest.
#ifndef PAIRREG_ROTBENCH_WRAPPED_ROW_H
#define PAIRREG_ROTBENCH_WRAPPED_ROW_H

#include "transform_math.h"

namespace pairreg {

// A width x height array of one-float texels, row-major.
struct TexelArray {
  const float *texels;
  int width;
  int height;
};

// True when this CPU runs the AVX2 path.
bool TransformRowAvx2Supported();

// For x = 0, 8, 16, ... while x + 8 <= count: out[x .. x + 7] = the fetch
// at rotation::SourceCoordinate({columnCos[x], columnSin[x]}, row). Returns
// how many pixels it wrote: count rounded down to a multiple of 8. Call it
// only when TransformRowAvx2Supported() holds.
int TransformRowAvx2(const TexelArray &source, const float *columnCos,
                     const float *columnSin, rotation::AxisTerms row, int count, float *out);

}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_WRAPPED_ROW_H
