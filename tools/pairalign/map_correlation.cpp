// map_correlation.cpp -- correlation of the image with the reference seen through a map, row by row.
#include "map_correlation.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Linear interpolation weight of continuous coordinate `u` between sample
// centres at k + 0.5, held at the first and last samples.
struct Tap {
  int index;  // first sample
  int next;   // second sample (equal to index at the edges)
  float weight;
};

// Inlined: the sums call it twice a pixel, and a call costs as much as the tap.
inline __attribute__((always_inline)) Tap TapAt(double u, int samples) {
  const double f = u - 0.5;
  if (f <= 0.0) return {0, 0, 0.0f};
  if (f >= samples - 1) return {samples - 1, samples - 1, 0.0f};
  const int i = static_cast<int>(f);
  return {i, i + 1, static_cast<float>(f - i)};
}

// The reference at (x, y), or false when a texel the sample reads is masked.
inline __attribute__((always_inline)) bool Reference(const SectionImage &reference, double x,
                                                     double y, float *value) {
  const int width = reference.width;
  const Tap tx = TapAt(x, width), ty = TapAt(y, reference.height);
  const std::size_t r0 = static_cast<std::size_t>(ty.index) * width;
  const std::size_t r1 = static_cast<std::size_t>(ty.next) * width;
  const unsigned char *mask = reference.mask;
  if (mask != nullptr && (mask[r0 + tx.index] == 0 || mask[r0 + tx.next] == 0 ||
                          mask[r1 + tx.index] == 0 || mask[r1 + tx.next] == 0))
    return false;
  const unsigned char *row0 = reference.pixels + r0;
  const unsigned char *row1 = reference.pixels + r1;
  const float top = row0[tx.index] + (row0[tx.next] - row0[tx.index]) * tx.weight;
  const float bottom = row1[tx.index] + (row1[tx.next] - row1[tx.index]) * tx.weight;
  *value = top + (bottom - top) * ty.weight;
  return true;
}

struct Sums {
  double n = 0, a = 0, aa = 0, b = 0, bb = 0, ab = 0;
  void Add(const Sums &o) {
    n += o.n;
    a += o.a;
    aa += o.aa;
    b += o.b;
    bb += o.bb;
    ab += o.ab;
  }
};

struct MapView {
  const MapElement *map;
  int width, height;
  double spacing;
  std::vector<Tap> columns;  // the map's tap for each pixel column
};

// The sums over pixel rows [first, end).
Sums RowSums(const SectionImage &image, const SectionImage &reference, const MapView &view,
             int first, int end, int stride) {
  std::vector<float> rowX(view.width), rowY(view.width);
  Sums s;
  for (int y = first; y < end; y += stride) {
    // The map at this row's node coordinate, one value per node column.
    // Node k sits at pixel coordinate k * spacing, so the tap is taken at
    // node coordinate + 0.5 in sample-centre terms.
    const Tap ty = TapAt((y + 0.5) / view.spacing + 0.5, view.height);
    for (int i = 0; i < view.width; ++i) {
      const MapElement &m0 = view.map[ty.index * view.width + i];
      const MapElement &m1 = view.map[ty.next * view.width + i];
      rowX[i] = m0.x + (m1.x - m0.x) * ty.weight;
      rowY[i] = m0.y + (m1.y - m0.y) * ty.weight;
    }
    for (int x = stride / 2; x < image.width; x += stride) {
      const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
      if (image.mask != nullptr && image.mask[at] == 0) continue;
      const Tap &tx = view.columns[x];
      const double mx = rowX[tx.index] + (rowX[tx.next] - rowX[tx.index]) * tx.weight;
      const double my = rowY[tx.index] + (rowY[tx.next] - rowY[tx.index]) * tx.weight;
      const double rx = mx * view.spacing, ry = my * view.spacing;
      if (!(rx >= 0.0 && rx < reference.width && ry >= 0.0 && ry < reference.height)) continue;
      float b;
      if (!Reference(reference, rx, ry, &b)) continue;
      const double a = image.pixels[at];
      s.n += 1;
      s.a += a;
      s.aa += a * a;
      s.b += b;
      s.bb += b * b;
      s.ab += a * b;
    }
  }
  return s;
}

// Usable pixels on the grid every `stride` pixels that the sums visit.
double UsablePixels(const SectionImage &image, int stride) {
  double usable = 0;
  for (int y = stride / 2; y < image.height; y += stride)
    for (int x = stride / 2; x < image.width; x += stride)
      usable += image.mask == nullptr || image.mask[static_cast<std::size_t>(y) * image.width + x] != 0;
  return usable;
}

// A progress figure needs no more than about a million pixels: larger
// images are sampled every `stride` pixels each way.
int StrideFor(const SectionImage &image) {
  constexpr double kEnoughPixels = 1 << 20;
  const double pixels = static_cast<double>(image.width) * image.height;
  return std::max(1, static_cast<int>(std::ceil(std::sqrt(pixels / kEnoughPixels))));
}

}  // namespace

double MapCorrelation(const SectionImage &image, const SectionImage &reference,
                      const MapElement *map, int level, int width, int height) {
  MapView view{map, width, height, std::ldexp(1.0, level), {}};
  view.columns.reserve(image.width);
  for (int x = 0; x < image.width; ++x)
    view.columns.push_back(TapAt((x + 0.5) / view.spacing + 0.5, width));
  // The lower half on a second thread: this measure runs once per level and
  // should not slow the registration it reports on.
  const int stride = StrideFor(image);
  // The two halves start on the sampling grid: row stride / 2 + k stride.
  const int rows = image.height, half = (rows / 2) / stride * stride + stride / 2;
  Sums lower;
  std::thread helper([&] { lower = RowSums(image, reference, view, half, rows, stride); });
  Sums s = RowSums(image, reference, view, stride / 2, half, stride);
  helper.join();
  s.Add(lower);
  if (s.n < 0.5 * UsablePixels(image, stride)) return NAN;
  const double varA = s.aa - s.a * s.a / s.n, varB = s.bb - s.b * s.b / s.n;
  if (!(varA > 0.0 && varB > 0.0)) return NAN;
  return (s.ab - s.a * s.b / s.n) / std::sqrt(varA * varB);
}
