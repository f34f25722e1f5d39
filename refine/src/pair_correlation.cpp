// pair_correlation.cpp -- the weighted correlation of a pair through a spline mesh, one row per task.
#include "pair_correlation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "row_bands.h"
#include "search_settings.h"
#include "spline_taps.h"
#include "worker_pool.h"

namespace pairreg {

namespace {

// Weighted moments of image values a and reference values b; n is the sum of the weights, not a
// pixel count.
struct Sums {
  double n = 0, a = 0, b = 0, aa = 0, bb = 0, ab = 0;
};

struct RowJob {
  const PlaneView *image;
  const Plane *reference;
  const unsigned char *referenceMask;
  const PixelMesh *mesh;
  int stride;
  // The spline's taps along x at each sampled column, the same for every row.
  std::vector<AxisTaps> columns;
  std::vector<Sums> rows;
};

// The measure needs no more than about four million pixels: larger images
// are sampled every `stride` pixels each way.
int StrideFor(const PlaneView &image) {
  constexpr double kEnoughPixels = 1 << 22;
  const double pixels = static_cast<double>(image.width) * image.height;
  // Rounding up holds the samples to about the limit: 8192 x 8192 pixels are 16 times it, giving a
  // stride of 4, and twice the limit gives 2 rather than 1.
  return std::max(1, static_cast<int>(std::ceil(std::sqrt(pixels / kEnoughPixels))));
}

// The least mask value among the texels a bilinear sample reads.
double TapWeight(const unsigned char *mask, const BilinearTap &t) {
  if (mask == nullptr) return 1.0;
  return std::min({mask[t.i00], mask[t.i10], mask[t.i01], mask[t.i11]}) / 255.0;
}

// The mesh's nodes blended along y for the pixel row's centre: one value
// per node column, so that each pixel needs only the taps along x.
void RowOfMesh(const PixelMesh &mesh, double v, std::vector<double> *x, std::vector<double> *y) {
  // Stopping at the second-last node keeps a cell with a node on either side. With a spacing of
  // 64, row 100 has v = 100.5 / 64 = 1.57: cell 1, fraction 0.57.
  const int cy = std::min(std::max(static_cast<int>(v), 0), mesh.nodesY - 2);
  const AxisTaps ty = SplineTaps(cy, v - cy, mesh.nodesY);
  x->assign(mesh.nodesX, 0.0);
  y->assign(mesh.nodesX, 0.0);
  for (int l = 0; l < ty.count; ++l) {
    const std::size_t row = static_cast<std::size_t>(ty.node[l]) * mesh.nodesX;
    for (int i = 0; i < mesh.nodesX; ++i) {
      (*x)[i] += ty.weight[l] * mesh.x[row + i];
      (*y)[i] += ty.weight[l] * mesh.y[row + i];
    }
  }
}

// Without masks every weight is 1, and 1 * a is a to the bit: the
// unweighted sums are the weighted ones without their products.
template <bool kWeighted>
void SumRowOf(RowJob &job, int task) {
  const int stride = job.stride, row = task * stride + stride / 2;
  const PlaneView &image = *job.image;
  const Plane &ref = *job.reference;
  const PixelMesh &mesh = *job.mesh;
  std::vector<double> rowX, rowY;
  RowOfMesh(mesh, (row + 0.5) / mesh.spacing, &rowX, &rowY);
  Sums s;
  for (int x = stride / 2, column = 0; x < image.width; x += stride, ++column) {
    const std::size_t at = static_cast<std::size_t>(row) * image.width + x;
    double weight = 1.0;
    if constexpr (kWeighted) {
      weight = image.mask == nullptr ? 1.0 : image.mask[at] / 255.0;
      if (weight == 0) continue;
    }
    const AxisTaps &tx = job.columns[column];
    double mx = 0, my = 0;
    for (int k = 0; k < tx.count; ++k) {
      mx += tx.weight[k] * rowX[tx.node[k]];
      my += tx.weight[k] * rowY[tx.node[k]];
    }
    if (!(mx >= 0 && mx < ref.width && my >= 0 && my < ref.height)) continue;
    const BilinearTap tap =
        TapAt(ref.width, ref.height, static_cast<float>(mx), static_cast<float>(my));
    const double a = image.pixels[at];
    if constexpr (kWeighted) {
      const double w = weight * TapWeight(job.referenceMask, tap);
      if (w == 0) continue;
      const double b = Sample(ref, tap);
      s.n += w;
      s.a += w * a;
      s.b += w * b;
      s.aa += w * a * a;
      s.bb += w * b * b;
      s.ab += w * a * b;
    } else {
      const double b = Sample(ref, tap);
      s.n += 1.0;
      s.a += a;
      s.b += b;
      s.aa += a * a;
      s.bb += b * b;
      s.ab += a * b;
    }
  }
  job.rows[task] = s;
}

void SumRow(void *context, int task, int) {
  RowJob &job = *static_cast<RowJob *>(context);
  if (job.image->mask != nullptr || job.referenceMask != nullptr)
    SumRowOf<true>(job, task);
  else
    SumRowOf<false>(job, task);
}

}  // namespace

Plane FloatPlane(const PlaneView &plane, WorkerPool &pool) {
  Plane out(plane.width, plane.height);
  ForRowBands(&pool, plane.height, [&](int first, int end) {
    for (std::size_t i = static_cast<std::size_t>(first) * plane.width;
         i < static_cast<std::size_t>(end) * plane.width; ++i)
      out.values[i] = plane.pixels[i];
  });
  return out;
}

double MeshCorrelation(const PlaneView &image, const Plane &reference,
                       const unsigned char *referenceMask, const PixelMesh &mesh,
                       WorkerPool &pool) {
  const int stride = StrideFor(image);
  const int rows = (image.height - stride / 2 + stride - 1) / stride;
  RowJob job{&image, &reference, referenceMask, &mesh, stride, {}, std::vector<Sums>(rows)};
  for (int x = stride / 2; x < image.width; x += stride) {
    const double u = (x + 0.5) / mesh.spacing;
    const int cx = std::min(std::max(static_cast<int>(u), 0), mesh.nodesX - 2);
    job.columns.push_back(SplineTaps(cx, u - cx, mesh.nodesX));
  }
  pool.Launch(&SumRow, &job, rows);
  pool.Wait(true);
  Sums s;
  for (const Sums &row : job.rows) {
    s.n += row.n;
    s.a += row.a;
    s.b += row.b;
    s.aa += row.aa;
    s.bb += row.bb;
    s.ab += row.ab;
  }
  const double va = s.aa - s.a * s.a / s.n, vb = s.bb - s.b * s.b / s.n;
  if (s.n < 2 || va <= 0 || vb <= 0) return kInvalidCorrelation;
  return (s.ab - s.a * s.b / s.n) / std::sqrt(va * vb);
}

}  // namespace pairreg
