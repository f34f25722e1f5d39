// warp_image.cpp -- WarpImage: each cell of the map rasterised in the reference and looked up in the moving image.
#include <pairreg/warp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "bilinear_cell.h"
#include "map_cells.h"
#include "warp_message.h"

namespace {

using warp::BilinearCell;
using warp::Fail;
using warp::Point;
using warp::Quad;

// A pixel centre on the edge between two cells must land in one of them
// despite rounding; the first cell to claim it keeps it.
constexpr double kEdge = 1e-9;
// 2^30 pixels between nodes is far beyond any image an int can size.
constexpr int kMaxLevel = 30;

struct Source {
  const unsigned char *pixels;
  int width, height;
};

// The reference pixels a walk over the map's cells visits, each once: the
// first cell to reach a pixel hands `visit` the pixel's index and the
// moving image's point there.
template <typename Visit>
struct Target {
  Visit visit;
  std::vector<unsigned char> written;
  int width, height;
};

// The moving image's part of one cell: its top-left corner in moving
// pixels and how far into the cell (in cell units) the image reaches.
struct CellExtent {
  double x0, y0, spacing, uMax, vMax;
};

// The image at the full-resolution point (x, y), bilinear between pixel
// centres and clamped at the edges.
unsigned char Sample(const Source &image, double x, double y) {
  const double fx = std::clamp(x - 0.5, 0.0, image.width - 1.0);
  const double fy = std::clamp(y - 0.5, 0.0, image.height - 1.0);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
  const double tx = fx - x0, ty = fy - y0;
  const unsigned char *row0 = image.pixels + static_cast<std::size_t>(y0) * image.width;
  const unsigned char *row1 = image.pixels + static_cast<std::size_t>(y1) * image.width;
  const double top = row0[x0] + tx * (row0[x1] - row0[x0]);
  const double bottom = row1[x0] + tx * (row1[x1] - row1[x0]);
  return static_cast<unsigned char>(top + ty * (bottom - top) + 0.5);
}

bool IsFinite(const Quad &quad) {
  return std::isfinite(quad.p00.x) && std::isfinite(quad.p00.y) && std::isfinite(quad.p10.x) &&
         std::isfinite(quad.p10.y) && std::isfinite(quad.p01.x) && std::isfinite(quad.p01.y) &&
         std::isfinite(quad.p11.x) && std::isfinite(quad.p11.y);
}

// The first and last output index whose pixel centre lies in [low, high],
// clipped to [0, size); false when none does.
bool CentreRange(double low, double high, int size, int *first, int *last) {
  const double from = std::max(0.0, std::ceil(low - 0.5 - kEdge));
  const double to = std::min(size - 1.0, std::floor(high - 0.5 + kEdge));
  if (!(from <= to)) return false;
  *first = static_cast<int>(from);
  *last = static_cast<int>(to);
  return true;
}

bool Inside(double u, double v, const CellExtent &cell) {
  return u >= -kEdge && v >= -kEdge && u <= cell.uMax + kEdge && v <= cell.vMax + kEdge;
}

// Warps the reference pixels [firstX, lastX] of row qy that lie in the cell.
template <typename Visit>
void WarpRow(const BilinearCell &map, const CellExtent &cell, int qy, int firstX, int lastX,
             Target<Visit> &target) {
  const std::size_t row = static_cast<std::size_t>(qy) * target.width;
  // Solutions of the last two pixels: their straight-line continuation
  // starts the next pixel's Newton steps about one step from the end.
  int known = 0;
  double u = 0, v = 0, lastU = 0, lastV = 0;
  for (int qx = firstX; qx <= lastX; ++qx) {
    if (target.written[row + qx]) {
      known = 0;
      continue;
    }
    const Point q{qx + 0.5, qy + 0.5};
    double nextU = u, nextV = v;
    if (known == 0) map.Guess(q, &nextU, &nextV);
    if (known == 2) nextU = 2 * u - lastU, nextV = 2 * v - lastV;
    if (!map.Invert(q, &nextU, &nextV)) {
      known = 0;
      continue;
    }
    lastU = u, lastV = v, u = nextU, v = nextV;
    known = known == 0 ? 1 : 2;
    if (!Inside(u, v, cell)) continue;
    target.visit(row + qx, cell.x0 + u * cell.spacing, cell.y0 + v * cell.spacing);
    target.written[row + qx] = 1;
  }
}

// Rasterises the cell's quad over the reference pixels whose centres its
// bounding box holds.
template <typename Visit>
void WarpCell(const Quad &quad, const CellExtent &cell, Target<Visit> &target) {
  if (!IsFinite(quad)) return;
  const auto [minX, maxX] = std::minmax({quad.p00.x, quad.p10.x, quad.p01.x, quad.p11.x});
  const auto [minY, maxY] = std::minmax({quad.p00.y, quad.p10.y, quad.p01.y, quad.p11.y});
  int firstX, lastX, firstY, lastY;
  if (!CentreRange(minX, maxX, target.width, &firstX, &lastX) ||
      !CentreRange(minY, maxY, target.height, &firstY, &lastY))
    return;
  const BilinearCell map(quad);
  for (int qy = firstY; qy <= lastY; ++qy) WarpRow(map, cell, qy, firstX, lastX, target);
}

int CheckArguments(const void *image, int width, int height, const MapGrid *map, int outWidth,
                   int outHeight, const void *out, char *error) {
  if (image == nullptr || map == nullptr || map->nodes == nullptr || out == nullptr)
    return Fail(error, "WarpImage: no image, map or output given\n");
  if (width < 1 || height < 1)
    return Fail(error, "WarpImage: the image must have pixels (it is %d x %d)\n", width, height);
  if (outWidth < 1 || outHeight < 1)
    return Fail(error, "WarpImage: the output must have pixels (it is %d x %d)\n", outWidth,
                outHeight);
  if (static_cast<std::uint64_t>(outWidth) * static_cast<std::uint64_t>(outHeight) >
      PTRDIFF_MAX)
    return Fail(error, "WarpImage: an output of %d x %d pixels is too large\n", outWidth,
                outHeight);
  if (map->width < 2 || map->height < 2)
    return Fail(error, "WarpImage: the map must have at least 2 x 2 nodes (it has %d x %d)\n",
                map->width, map->height);
  if (map->level < 0 || map->level > kMaxLevel)
    return Fail(error, "WarpImage: the map's level must be 0 to %d (it is %d)\n", kMaxLevel,
                map->level);
  return 1;
}

// Walks the cells that cover a width x height moving image, each
// rasterised over the output pixels its quad covers.
template <typename Visit>
int VisitInverse(int width, int height, const MapGrid *map, int outWidth, int outHeight,
                 Visit visit, char *error) {
  const std::size_t outPixels = static_cast<std::size_t>(outWidth) * outHeight;
  Target<Visit> target{visit, {}, outWidth, outHeight};
  try {
    target.written.assign(outPixels, 0);
  } catch (const std::bad_alloc &) {
    return Fail(error, "WarpImage: out of memory for a %d x %d output\n", outWidth, outHeight);
  }
  const warp::MapCells cells(*map);
  const long long spacing = 1LL << map->level;
  // Enough cells to cover the whole image, the last ones only in part.
  const long long cellsX = (width + spacing - 1) / spacing;
  const long long cellsY = (height + spacing - 1) / spacing;
  for (long long ky = 0; ky < cellsY; ++ky)
    for (long long kx = 0; kx < cellsX; ++kx) {
      const double x0 = static_cast<double>(kx * spacing), y0 = static_cast<double>(ky * spacing);
      const CellExtent extent{x0, y0, static_cast<double>(spacing),
                              std::min(1.0, (width - x0) / spacing),
                              std::min(1.0, (height - y0) / spacing)};
      WarpCell(cells.CellQuad(kx - map->offsetX, ky - map->offsetY), extent, target);
    }
  return 1;
}

}  // namespace

extern "C" int WarpImage(const unsigned char *image, int width, int height, const MapGrid *map,
                         int outWidth, int outHeight, unsigned char fill, unsigned char *out,
                         char *error) {
  if (!CheckArguments(image, width, height, map, outWidth, outHeight, out, error)) return 0;
  std::fill(out, out + static_cast<std::size_t>(outWidth) * outHeight, fill);
  const Source source{image, width, height};
  return VisitInverse(
      width, height, map, outWidth, outHeight,
      [out, &source](std::size_t at, double x, double y) { out[at] = Sample(source, x, y); },
      error);
}

extern "C" int InverseMapPoints(const MapGrid *map, int width, int height, int outWidth,
                                int outHeight, float *points, char *error) {
  if (!CheckArguments(map, width, height, map, outWidth, outHeight, points, error)) return 0;
  std::fill(points, points + 2 * static_cast<std::size_t>(outWidth) * outHeight, NAN);
  return VisitInverse(
      width, height, map, outWidth, outHeight,
      [points](std::size_t at, double x, double y) {
        points[2 * at] = static_cast<float>(x);
        points[2 * at + 1] = static_cast<float>(y);
      },
      error);
}
