// texture_fetch.cpp -- a texture unit's fetch on the host: point or linear filter, clamp or wrap, normalised or texel coordinates.
//
// Clamped axes reuse the kernel arithmetic's taps (similarity_math.h), so a
// fetch here and the host evaluator's round identically. Wrapped axes (only
// with normalised coordinates) take the coordinate's fractional part first
// and the indices modulo the size. A coordinate that has no fractional
// part (infinite or NaN) is bounded like a clamped one first, so it still
// reads a texel of the array.
#include <cmath>

#include "devrt_emulation.h"
#include "registry.h"
#include "similarity_math.h"

namespace pairreg {
namespace devrt {
namespace emu {

namespace {

using simmath::LinearTap;

int Wrap(int i, int size) {
  const int r = i % size;
  return r < 0 ? r + size : r;
}

float Fraction(float s) { return simmath::Sub(s, std::floor(s)); }

// The position along an axis in texel units, wrapped into [0, size] where
// the texture wraps.
float TexelPosition(const Texture &t, bool wraps, float s, int size) {
  if (!t.normalized) return s;
  return simmath::Mul(wraps ? Fraction(s) : s, static_cast<float>(size));
}

LinearTap WrappedLinearTap(float position, int size) {
  const float x = simmath::BoundTexelPosition(simmath::Sub(position, 0.5f), size);
  const float base = std::floor(x);
  const int i = static_cast<int>(base);
  return LinearTap{Wrap(i, size), Wrap(i + 1, size),
                   simmath::QuantiseWeight(simmath::Sub(x, base))};
}

int WrappedPointIndex(float position, int size) {
  const float x = simmath::BoundTexelPosition(position, size);
  return Wrap(static_cast<int>(std::floor(x)), size);
}

struct Axis {
  bool wraps;
  float position;
  int size;
};

Axis AxisOf(const Texture &t, int dimension, float s, std::size_t size) {
  Axis a;
  a.wraps = t.normalized != 0 && t.addressMode[dimension] == kAddressWrap;
  a.size = static_cast<int>(size);
  a.position = TexelPosition(t, a.wraps, s, a.size);
  return a;
}

LinearTap LinearTapOf(const Axis &a) {
  return a.wraps ? WrappedLinearTap(a.position, a.size)
                 : simmath::LinearTapAt(a.position, a.size);
}

int PointIndexOf(const Axis &a) {
  return a.wraps ? WrappedPointIndex(a.position, a.size)
                 : simmath::PointIndexAt(a.position, a.size);
}

// Component `c` of texel (i, j).
float Component(const ArrayView &view, int components, int c, int i, int j) {
  const std::size_t texel = static_cast<std::size_t>(j) * view.width + i;
  return view.texels[texel * components + c];
}

float FilterComponent(const ArrayView &view, int components, int c,
                      const LinearTap &tx, const LinearTap &ty) {
  return simmath::LinearFilter(Component(view, components, c, tx.i0, ty.i0),
                               Component(view, components, c, tx.i1, ty.i0),
                               Component(view, components, c, tx.i0, ty.i1),
                               Component(view, components, c, tx.i1, ty.i1),
                               tx.weight, ty.weight);
}

}  // namespace

Texel Fetch(const Texture &texture, const ArrayView &view, float u, float v) {
  Texel texel;
  const int components = FloatTexelComponents(view.desc);
  if (view.texels == nullptr || view.width == 0 || view.height == 0 ||
      components == 0) {
    return texel;
  }
  const Axis ax = AxisOf(texture, 0, u, view.width);
  const Axis ay = AxisOf(texture, 1, v, view.height);
  if (texture.filterMode == kFilterLinear) {
    const LinearTap tx = LinearTapOf(ax);
    const LinearTap ty = LinearTapOf(ay);
    texel.x = FilterComponent(view, components, 0, tx, ty);
    if (components > 1) texel.y = FilterComponent(view, components, 1, tx, ty);
  } else {
    const int i = PointIndexOf(ax);
    const int j = PointIndexOf(ay);
    texel.x = Component(view, components, 0, i, j);
    if (components > 1) texel.y = Component(view, components, 1, i, j);
  }
  return texel;
}

}  // namespace emu
}  // namespace devrt
}  // namespace pairreg
