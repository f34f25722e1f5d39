// coarse_plane.cpp -- reducing, turning and preparing the coarse search's images.
#include "coarse_plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pairreg {

namespace {

// 0 at the edge, rising as half a cosine over the outer eighth, then 1:
// one factor for each of the n places along a side.
std::vector<float> Taper(int n) {
  // The floor of 1 keeps the division below defined for short sides. With n = 64 the ramp is 8 and
  // the first factor is about 0.01; with n = 8 the ramp is 1, so only the two end places are
  // reduced, to 0.5.
  const double ramp = std::max(1.0, n / 8.0);
  std::vector<float> taper(n, 1.0f);
  for (int i = 0; i < n; ++i) {
    // Measured from the place's centre to the nearer end, so the taper is symmetric and d is at
    // least 0.5: the end places fade but do not reach 0.
    const double d = std::min(i + 0.5, n - i - 0.5);
    if (d < ramp) taper[i] = static_cast<float>(0.5 - 0.5 * std::cos(M_PI * d / ramp));
  }
  return taper;
}

}  // namespace

CoarsePlane Reduced(const CoarseImage &image, int factor) {
  CoarsePlane out;
  // Rounded up, so leftover columns get a block of their own: width 10 by factor 4 gives 3, the
  // last block holding 2 columns.
  out.width = (image.width + factor - 1) / factor;
  out.height = (image.height + factor - 1) / factor;
  out.value.assign(static_cast<std::size_t>(out.width) * out.height, 0.0f);
  out.weight.assign(out.value.size(), 0.0f);
  // Pixels are counted per block because blocks at the right and bottom may hold fewer than factor
  // * factor; a fully usable partial block thus still gets weight 1.
  std::vector<double> sum(out.value.size(), 0.0), usable(out.value.size(), 0.0),
      count(out.value.size(), 0.0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
      const std::size_t to = static_cast<std::size_t>(y / factor) * out.width + x / factor;
      const double w = image.mask == nullptr ? 1.0 : image.mask[at] / 255.0;
      sum[to] += w * image.pixels[at];
      usable[to] += w;
      count[to] += 1.0;
    }
  for (std::size_t i = 0; i < out.value.size(); ++i) {
    // A block without usable pixels keeps value 0 and weight 0, which also avoids 0 / 0.
    if (usable[i] <= 0) continue;
    out.value[i] = static_cast<float>(sum[i] / usable[i]);
    out.weight[i] = static_cast<float>(usable[i] / count[i]);
  }
  return out;
}

CoarsePlane Turned(const CoarsePlane &plane, double angle) {
  CoarsePlane out;
  out.width = plane.width;
  out.height = plane.height;
  out.value.assign(plane.value.size(), 0.0f);
  out.weight.assign(plane.value.size(), 0.0f);
  const double cx = plane.width / 2.0, cy = plane.height / 2.0;
  const double c = std::cos(angle), s = std::sin(angle);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // The point that lands here: turned back by the angle.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Adding 0.5 moved to the pixel's centre; subtracting it here returns to indices, where
      // centres are whole numbers as the interpolation expects.
      const double u = c * dx + s * dy + cx - 0.5, v = -s * dx + c * dy + cy - 0.5;
      const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
      // All four neighbours must exist, even where a fraction is 0: at angle 0 the last column and
      // row already drop out with weight 0.
      if (i < 0 || j < 0 || i + 1 >= plane.width || j + 1 >= plane.height) continue;
      const double fu = u - i, fv = v - j;
      const std::size_t at = static_cast<std::size_t>(j) * plane.width + i, below = at + plane.width;
      const float *value = plane.value.data(), *weight = plane.weight.data();
      const double turned = (1 - fu) * (1 - fv) * value[at] + fu * (1 - fv) * value[at + 1] +
                            (1 - fu) * fv * value[below] + fu * fv * value[below + 1];
      // The least weight rather than a blend: one empty neighbour, whose value is a mere 0, makes
      // the whole result unusable.
      const float usable = std::min({1.0f, weight[at], weight[at + 1], weight[below], weight[below + 1]});
      const std::size_t to = static_cast<std::size_t>(y) * out.width + x;
      out.value[to] = static_cast<float>(turned);
      out.weight[to] = usable;
    }
  return out;
}

CoarsePlane Tapered(const CoarsePlane &plane) {
  CoarsePlane out = plane;
  const std::vector<float> taperX = Taper(plane.width), taperY = Taper(plane.height);
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x)
      out.weight[static_cast<std::size_t>(y) * plane.width + x] *= taperX[x] * taperY[y];
  return out;
}

bool HasContrast(const CoarsePlane &plane) {
  // Without a weighted pixel these starting values survive, and 256 against -1 yields false; so
  // does a single usable pixel, where low equals high.
  float low = 256, high = -1;
  for (std::size_t i = 0; i < plane.value.size(); ++i) {
    if (plane.weight[i] <= 0) continue;
    low = std::min(low, plane.value[i]);
    high = std::max(high, plane.value[i]);
  }
  return high > low;
}

std::vector<float> Prepared(const CoarsePlane &plane) {
  double sum = 0, weight = 0;
  for (std::size_t i = 0; i < plane.value.size(); ++i) {
    sum += plane.weight[i] * plane.value[i];
    weight += plane.weight[i];
  }
  const double mean = weight > 0 ? sum / weight : 0.0;
  const std::vector<float> taperX = Taper(plane.width), taperY = Taper(plane.height);
  std::vector<float> out(plane.value.size());
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * plane.width + x;
      // The mean goes first, so that unusable pixels and the zeros SpectrumOf pads with both stand
      // at the mean level instead of forming a step at their borders.
      out[at] = static_cast<float>(plane.weight[at] * (plane.value[at] - mean) *
                                   taperX[x] * taperY[y]);
    }
  return out;
}

}  // namespace pairreg
