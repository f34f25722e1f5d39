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

Tap TapAt(double u, int samples) {
  const double f = u - 0.5;
  if (f <= 0.0) return {0, 0, 0.0f};
  if (f >= samples - 1) return {samples - 1, samples - 1, 0.0f};
  const int i = static_cast<int>(f);
  return {i, i + 1, static_cast<float>(f - i)};
}

float Reference(const unsigned char *reference, int size, double x, double y) {
  const Tap tx = TapAt(x, size), ty = TapAt(y, size);
  const unsigned char *row0 = reference + static_cast<std::size_t>(ty.index) * size;
  const unsigned char *row1 = reference + static_cast<std::size_t>(ty.next) * size;
  const float top = row0[tx.index] + (row0[tx.next] - row0[tx.index]) * tx.weight;
  const float bottom = row1[tx.index] + (row1[tx.next] - row1[tx.index]) * tx.weight;
  return top + (bottom - top) * ty.weight;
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
Sums RowSums(const unsigned char *image, const unsigned char *reference, int size,
             const MapView &view, int first, int end) {
  std::vector<float> rowX(view.width), rowY(view.width);
  Sums s;
  for (int y = first; y < end; ++y) {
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
    for (int x = 0; x < size; ++x) {
      const Tap &tx = view.columns[x];
      const double mx = rowX[tx.index] + (rowX[tx.next] - rowX[tx.index]) * tx.weight;
      const double my = rowY[tx.index] + (rowY[tx.next] - rowY[tx.index]) * tx.weight;
      const double rx = mx * view.spacing, ry = my * view.spacing;
      if (!(rx >= 0.0 && rx < size && ry >= 0.0 && ry < size)) continue;
      const double a = image[static_cast<std::size_t>(y) * size + x];
      const double b = Reference(reference, size, rx, ry);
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

}  // namespace

double MapCorrelation(const unsigned char *image, const unsigned char *reference, int size,
                      const MapElement *map, int level, int width, int height) {
  MapView view{map, width, height, std::ldexp(1.0, level), {}};
  view.columns.reserve(size);
  for (int x = 0; x < size; ++x) view.columns.push_back(TapAt((x + 0.5) / view.spacing + 0.5, width));
  // The lower half on a second thread: this measure runs once per level and
  // should not slow the registration it reports on.
  Sums lower;
  std::thread helper([&] { lower = RowSums(image, reference, size, view, size / 2, size); });
  Sums s = RowSums(image, reference, size, view, 0, size / 2);
  helper.join();
  s.Add(lower);
  if (s.n < 0.5 * size * static_cast<double>(size)) return NAN;
  const double varA = s.aa - s.a * s.a / s.n, varB = s.bb - s.b * s.b / s.n;
  if (!(varA > 0.0 && varB > 0.0)) return NAN;
  return (s.ab - s.a * s.b / s.n) / std::sqrt(varA * varB);
}
