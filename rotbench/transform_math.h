// transform_math.h -- transformKernel's per-thread arithmetic, shared by the CUDA kernel and the host emulation.
//
// A thread (x, y) reads the source at the texture coordinate that its pixel
// reaches when rotated by theta about the image centre, in units of the
// image size:
//   u = x / width - 0.5,  v = y / height - 0.5
//   tu = (u * cos - v * sin) + 0.5,  tv = (v * cos + u * sin) + 0.5
// Every + - * / rounds on its own (the simmath helpers never contract), so
// given the same sine and cosine the device and the emulation produce the
// same coordinates bit for bit (the device's sinf and cosf may differ from
// the host's in the last place).
//
// The coordinate splits into a column part (u * cos, u * sin) and a row
// part (v * cos, v * sin): a host may compute each once per column and row
// and combine them per pixel with SourceCoordinate, and gets the same bits
// as ThreadSourceCoordinate.
#ifndef PAIRREG_ROTBENCH_TRANSFORM_MATH_H
#define PAIRREG_ROTBENCH_TRANSFORM_MATH_H

#include "similarity_math.h"  // PR_HD and the single-rounding Add, Sub, Mul, Div

namespace pairreg {
namespace rotation {

// The pixel a thread writes along one axis: block index * block size +
// thread index, in unsigned 32-bit arithmetic.
PR_HD inline unsigned ThreadPixel(unsigned blockIndex, unsigned blockSize,
                                  unsigned threadIndex) {
  return blockIndex * blockSize + threadIndex;
}

// The cosine and sine of the angle, in single precision.
struct Rotation {
  float cosTheta;
  float sinTheta;
};

PR_HD inline Rotation RotationOf(float theta) {
  Rotation r;
  r.cosTheta = cosf(theta);
  r.sinTheta = sinf(theta);
  return r;
}

// One axis' position relative to the centre, times the cosine and the sine.
struct AxisTerms {
  float timesCos;
  float timesSin;
};

// Pixel p on an axis of `size` pixels: (p / size - 0.5), both operands
// converted to float and divided with one rounding; no half-pixel offset.
PR_HD inline AxisTerms AxisTermsOf(unsigned p, int size, Rotation r) {
  const float centred =
      simmath::Sub(simmath::Div(static_cast<float>(p), static_cast<float>(size)), 0.5f);
  AxisTerms terms;
  terms.timesCos = simmath::Mul(centred, r.cosTheta);
  terms.timesSin = simmath::Mul(centred, r.sinTheta);
  return terms;
}

// Normalised texture coordinate of the source.
struct TexCoord {
  float tu;
  float tv;
};

// tu = (u cos - v sin) + 0.5 and tv = (v cos + u sin) + 0.5, in that order.
PR_HD inline TexCoord SourceCoordinate(AxisTerms column, AxisTerms row) {
  TexCoord t;
  t.tu = simmath::Add(simmath::Sub(column.timesCos, row.timesSin), 0.5f);
  t.tv = simmath::Add(simmath::Add(row.timesCos, column.timesSin), 0.5f);
  return t;
}

// The source coordinate of the thread that writes pixel (x, y).
PR_HD inline TexCoord ThreadSourceCoordinate(unsigned x, unsigned y, int width,
                                             int height, Rotation r) {
  return SourceCoordinate(AxisTermsOf(x, width, r), AxisTermsOf(y, height, r));
}

// Where pixel (x, y) goes in the output: y * width + x, unsigned 32-bit.
// Nothing checks it against the buffer: the grid must not reach past it.
PR_HD inline unsigned OutputIndex(unsigned x, unsigned y, int width) {
  return y * static_cast<unsigned>(width) + x;
}

}  // namespace rotation
}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_TRANSFORM_MATH_H
