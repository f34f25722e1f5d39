// kernel_model.h -- a plain, slow model of the similarity kernel for the tests: every pixel, every thread, every stride.
//
// Written apart from the engine's arithmetic on purpose: the texture
// sampling is spelled out here from its rules, and the reduction keeps each
// thread's running sums in their own array and runs the warp steps in
// lockstep (all lanes read, then all lanes store).
#ifndef PAIRREG_TESTS_EVALUATOR_KERNEL_MODEL_H
#define PAIRREG_TESTS_EVALUATOR_KERNEL_MODEL_H

#include <cmath>
#include <vector>

#include "similarity_evaluator.h"

namespace pairreg {
namespace model {

// Weight with 8 fractional bits, nearest, ties to even.
inline float Weight8(float alpha) {
  return std::nearbyint(alpha * 256.0f) / 256.0f;
}

inline int Clamp(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// One axis of a linear fetch: texels i0, i1 and the weight of i1. Positions
// beyond [-1, n] (and NaN, at -1) are pulled in first.
inline void Axis(float coord, int n, int *i0, int *i1, float *weight) {
  float x = coord - 0.5f;
  if (!(x >= -1.0f)) x = -1.0f;
  if (x > static_cast<float>(n)) x = static_cast<float>(n);
  const float f = std::floor(x);
  *i0 = Clamp(static_cast<int>(f), n);
  *i1 = Clamp(static_cast<int>(f) + 1, n);
  *weight = Weight8(x - f);
}

// Linear, clamped fetch of texel[(j * w + i) * pitch]; rows first, then
// between the rows, each step p + w * (q - p).
inline float Linear(const float *texel, int pitch, int w, int h, float u,
                    float v) {
  int i0, i1, j0, j1;
  float a, b;
  Axis(u, w, &i0, &i1, &a);
  Axis(v, h, &j0, &j1, &b);
  auto at = [&](int i, int j) { return texel[(j * w + i) * pitch]; };
  const float top = at(i0, j0) + a * (at(i1, j0) - at(i0, j0));
  const float bottom = at(i0, j1) + a * (at(i1, j1) - at(i0, j1));
  return top + b * (bottom - top);
}

struct Terms {
  float w, a, b;
};

inline Terms Pixel(const EvalLevel &level, const MeshNode *map, unsigned px,
                   unsigned py) {
  const float u = (static_cast<float>(px) + 0.5f) / level.spacing + 0.5f;
  const float v = (static_cast<float>(py) + 0.5f) / level.spacing + 0.5f;
  const float mx = Linear(&map[0].x, 2, level.nodesX, level.nodesY, u, v);
  const float my = Linear(&map[0].y, 2, level.nodesX, level.nodesY, u, v);
  Terms t;
  t.a = level.image[Clamp(static_cast<int>(py), level.height) * level.width +
                    Clamp(static_cast<int>(px), level.width)];
  t.b = Linear(level.reference, 1, level.refWidth, level.refHeight,
               mx * level.spacing, my * level.spacing);
  t.w = (mx >= 0.0f && mx < level.limitX && my >= 0.0f && my < level.limitY)
            ? 1.0f
            : 0.0f;
  if (level.imageWeight != nullptr) {
    t.w *= level.imageWeight[Clamp(static_cast<int>(py), level.height) * level.width +
                             Clamp(static_cast<int>(px), level.width)];
  }
  if (level.referenceWeight != nullptr) {
    // Every texel the reference fetch reads, whatever its filter weight.
    int i0, i1, j0, j1;
    float unused;
    Axis(mx * level.spacing, level.refWidth, &i0, &i1, &unused);
    Axis(my * level.spacing, level.refHeight, &j0, &j1, &unused);
    const float *w = level.referenceWeight;
    const int width = level.refWidth;
    t.w *= std::fmin(std::fmin(w[j0 * width + i0], w[j0 * width + i1]),
                     std::fmin(w[j1 * width + i0], w[j1 * width + i1]));
  }
  return t;
}

// The six sums of block (bx, by) as 256 threads and their strides compute them.
inline void Block(const EvalLevel &level, const MeshNode *map, unsigned bx,
                  unsigned by, float out[6]) {
  float running[256][6];
  float shared[6][256];
  const unsigned dx[4] = {0, 16, 16, 0}, dy[4] = {0, 0, 16, 16};
  for (int t = 0; t < 256; ++t) {
    const unsigned x = 32 * bx + t % 16, y = 32 * by + t / 16;
    float *s = running[t];
    for (int k = 0; k < 6; ++k) s[k] = 0.0f;
    for (int visit = 0; visit < 4; ++visit) {
      const Terms p = Pixel(level, map, x + dx[visit], y + dy[visit]);
      s[0] += p.w;
      s[1] += p.a * p.w;
      s[2] = std::fma(p.a, p.a * p.w, s[2]);
      s[3] += p.b * p.w;
      s[4] = std::fma(p.b, p.b * p.w, s[4]);
      s[5] = std::fma(p.a, p.b * p.w, s[5]);
    }
    for (int k = 0; k < 6; ++k) shared[k][t] = s[k];
  }
  for (int stride : {128, 64}) {  // a barrier after each
    for (int t = 0; t < stride; ++t) {
      for (int k = 0; k < 6; ++k) {
        running[t][k] += shared[k][t + stride];
        shared[k][t] = running[t][k];
      }
    }
  }
  for (int stride : {32, 16, 8, 4, 2, 1}) {  // one warp in lockstep
    float partner[32][6];
    for (int t = 0; t < 32; ++t)
      for (int k = 0; k < 6; ++k) partner[t][k] = shared[k][t + stride];
    for (int t = 0; t < 32; ++t) {
      for (int k = 0; k < 6; ++k) {
        running[t][k] += partner[t][k];
        shared[k][t] = running[t][k];
      }
    }
  }
  for (int k = 0; k < 6; ++k) out[k] = shared[k][0];
}

// Every tile's sums, in the evaluator's layout.
inline std::vector<float> AllTiles(const EvalLevel &level,
                                   const MeshNode *map) {
  std::vector<float> sums(6 * level.tilesX * level.tilesY);
  for (int by = 0; by < level.tilesY; ++by)
    for (int bx = 0; bx < level.tilesX; ++bx)
      Block(level, map, bx, by, &sums[6 * (by * level.tilesX + bx)]);
  return sums;
}

}  // namespace model
}  // namespace pairreg

#endif  // PAIRREG_TESTS_EVALUATOR_KERNEL_MODEL_H
