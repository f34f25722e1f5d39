// float_plane.h -- an image as floats, and bilinear sampling between its pixel centres.
#ifndef PAIRREG_REFINE_FLOAT_PLANE_H
#define PAIRREG_REFINE_FLOAT_PLANE_H

#include <cmath>
#include <cstddef>
#include <vector>

namespace pairreg {

struct Plane {
  int width = 0, height = 0;
  std::vector<float> values;  // row-major

  Plane() = default;
  Plane(int w, int h) : width(w), height(h), values(static_cast<std::size_t>(w) * h) {}
  float &at(int x, int y) { return values[static_cast<std::size_t>(y) * width + x]; }
  float at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// Where a bilinear sample at a continuous position reads: pixel (i, j)
// covers [i, i + 1), so its centre is i + 0.5; the four texels are clamped
// to the plane and (fx, fy) are the weights of the second column and row.
struct BilinearTap {
  std::size_t i00, i10, i01, i11;
  float fx, fy;
};

inline int ClampTo(int i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }

inline BilinearTap TapAt(int width, int height, float px, float py) {
  const float x = px - 0.5f, y = py - 0.5f;
  const float bx = std::floor(x), by = std::floor(y);
  const int i = static_cast<int>(bx), j = static_cast<int>(by);
  const std::size_t r0 = static_cast<std::size_t>(ClampTo(j, height)) * width;
  const std::size_t r1 = static_cast<std::size_t>(ClampTo(j + 1, height)) * width;
  const int c0 = ClampTo(i, width), c1 = ClampTo(i + 1, width);
  return {r0 + c0, r0 + c1, r1 + c0, r1 + c1, x - bx, y - by};
}

inline float Sample(const Plane &plane, const BilinearTap &t) {
  const float *v = plane.values.data();
  const float top = v[t.i00] + t.fx * (v[t.i10] - v[t.i00]);
  const float bottom = v[t.i01] + t.fx * (v[t.i11] - v[t.i01]);
  return top + t.fy * (bottom - top);
}

}  // namespace pairreg

#endif  // PAIRREG_REFINE_FLOAT_PLANE_H
