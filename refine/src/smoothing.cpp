// smoothing.cpp -- separable Gaussian smoothing, plain or normalised by a mask, and central-difference gradients.
#include "smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "row_bands.h"

namespace pairreg {

namespace {

// Four floats that the compiler keeps in one vector register where the
// target has them; each lane is computed as the scalar code computes it.
typedef float Float4 __attribute__((vector_size(16)));

// `count` neighbouring pixels whose taps all lie inside the plane: the
// taps at `step` apart summed in order, four pixels at a time.
void InteriorRun(const float *centre, std::ptrdiff_t step, const std::vector<float> &kernel,
                 int count, float *out) {
  const int radius = static_cast<int>(kernel.size() / 2);
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    Float4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = -radius; k <= radius; ++k) {
      Float4 v;
      std::memcpy(&v, centre + x + k * step, sizeof v);
      sum += kernel[k + radius] * v;
    }
    std::memcpy(out + x, &sum, sizeof sum);
  }
  for (; x < count; ++x) {
    float sum = 0.0f;
    for (int k = -radius; k <= radius; ++k) sum += kernel[k + radius] * centre[x + k * step];
    out[x] = sum;
  }
}

// One pass along rows (horizontal) or columns, edges repeated. Away from
// the edges the taps need no clamping; the sum's order is the same.
Plane Convolve(const Plane &in, const std::vector<float> &kernel, bool horizontal,
               WorkerPool *pool) {
  const int radius = static_cast<int>(kernel.size() / 2);
  const int length = horizontal ? in.width : in.height;
  const std::ptrdiff_t step = horizontal ? 1 : in.width;
  Plane out(in.width, in.height);
  ForRowBands(pool, in.height, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * in.width;
      // The run of pixels whose taps need no clamping.
      int runFirst = 0, runEnd = in.width;
      if (horizontal) {
        runFirst = std::min(radius, in.width);
        runEnd = std::max(runFirst, in.width - radius);
      } else if (y < radius || y + radius >= length) {
        runEnd = 0;
      }
      InteriorRun(&in.values[row + runFirst], step, kernel, runEnd - runFirst,
                  &out.values[row + runFirst]);
      for (int x = 0; x < in.width; ++x) {
        if (x == runFirst) x = runEnd;
        if (x >= in.width) break;
        float sum = 0.0f;
        for (int k = -radius; k <= radius; ++k) {
          const float v = horizontal ? in.at(ClampTo(x + k, in.width), y)
                                     : in.at(x, ClampTo(y + k, in.height));
          sum += kernel[k + radius] * v;
        }
        out.at(x, y) = sum;
      }
    }
  });
  return out;
}

Plane Smoothed(const Plane &plane, float sigma, WorkerPool *pool) {
  const std::vector<float> kernel = GaussianKernel(sigma);
  return Convolve(Convolve(plane, kernel, true, pool), kernel, false, pool);
}

// Below this much smoothed weight a pixel's value rests on too few usable
// neighbours (far less than the kernel's own centre carries).
constexpr float kLeastSmoothedWeight = 1e-3f;

// The least value within `radius` pixels along rows (horizontal) or columns.
Plane RunningMinimum(const Plane &in, int radius, bool horizontal, WorkerPool *pool) {
  Plane out(in.width, in.height);
  ForRowBands(pool, in.height, [&](int first, int end) {
    for (int y = first; y < end; ++y)
      for (int x = 0; x < in.width; ++x) {
        float least = in.at(x, y);
        for (int k = -radius; k <= radius; ++k)
          least = std::min(least, horizontal ? in.at(ClampTo(x + k, in.width), y)
                                             : in.at(x, ClampTo(y + k, in.height)));
        out.at(x, y) = least;
      }
  });
  return out;
}

}  // namespace

std::vector<float> GaussianKernel(float sigma) {
  const int radius = static_cast<int>(std::ceil(3.0f * sigma));
  std::vector<float> kernel(2 * radius + 1);
  double sum = 0.0;
  for (int k = -radius; k <= radius; ++k) {
    kernel[k + radius] = static_cast<float>(std::exp(-0.5 * k * k / (sigma * sigma)));
    sum += kernel[k + radius];
  }
  for (float &w : kernel) w = static_cast<float>(w / sum);
  return kernel;
}

Plane GaussianSmoothed(const unsigned char *pixels, int width, int height, float sigma,
                       WorkerPool *pool) {
  Plane plane(width, height);
  ForRowBands(pool, height, [&](int first, int end) {
    for (std::size_t i = static_cast<std::size_t>(first) * width;
         i < static_cast<std::size_t>(end) * width; ++i)
      plane.values[i] = pixels[i];
  });
  return Smoothed(plane, sigma, pool);
}

void MaskedGaussianSmoothed(const unsigned char *pixels, const unsigned char *mask, int width,
                            int height, float sigma, Plane *smoothed, Plane *weight,
                            WorkerPool *pool) {
  Plane product(width, height);
  *weight = Plane(width, height);
  for (std::size_t i = 0; i < product.values.size(); ++i) {
    weight->values[i] = mask[i] / 255.0f;
    product.values[i] = pixels[i] * weight->values[i];
  }
  *smoothed = Smoothed(product, sigma, pool);
  const Plane smoothedWeight = Smoothed(*weight, sigma, pool);
  // A pixel whose smoothing (or gradient) reached a masked one holds a
  // value the other image, smoothed over whole neighbourhoods, never shows
  // there: it would pull the mesh along the mask's edge. It counts only as
  // far as its whole neighbourhood is usable, as an image's edge pixels do
  // not count at all.
  const int reach = static_cast<int>(std::ceil(3.0f * sigma)) + 1;
  *weight = RunningMinimum(RunningMinimum(*weight, reach, true, pool), reach, false, pool);
  for (std::size_t i = 0; i < product.values.size(); ++i) {
    const float w = smoothedWeight.values[i];
    if (w < kLeastSmoothedWeight) {
      smoothed->values[i] = 0.0f;
      weight->values[i] = 0.0f;
    } else {
      smoothed->values[i] /= w;
    }
  }
}

void Gradients(const Plane &plane, Plane *gradX, Plane *gradY, WorkerPool *pool) {
  *gradX = Plane(plane.width, plane.height);
  *gradY = Plane(plane.width, plane.height);
  ForRowBands(pool, plane.height, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      for (int x = 0; x < plane.width; ++x) {
        const int x0 = ClampTo(x - 1, plane.width), x1 = ClampTo(x + 1, plane.width);
        const int y0 = ClampTo(y - 1, plane.height), y1 = ClampTo(y + 1, plane.height);
        gradX->at(x, y) = (plane.at(x1, y) - plane.at(x0, y)) / static_cast<float>(x1 - x0);
        gradY->at(x, y) = (plane.at(x, y1) - plane.at(x, y0)) / static_cast<float>(y1 - y0);
      }
    }
  });
}

}  // namespace pairreg
