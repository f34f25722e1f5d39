// float_plane.h -- an image as floats, and bilinear sampling between its pixel centres.
#ifndef PAIRREG_REFINE_FLOAT_PLANE_H
#define PAIRREG_REFINE_FLOAT_PLANE_H

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace pairreg {

// Leaves new floats unset: a plane is written whole by whoever makes it,
// on the worker pool's threads, and zeroing a plane of 64 MB first cost
// its maker a serial pass over memory it then wrote again.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U> &) {}
  template <typename U>
  void construct(U *p) noexcept {
    ::new (static_cast<void *>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
};

struct Plane {
  int width = 0, height = 0;
  std::vector<float, UnsetAllocator<float>> values;  // row-major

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
