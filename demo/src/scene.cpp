// scene.cpp -- renders the demo scene: texture at three scales, cells with dark membranes and interiors, and vesicles.
#include "scene.h"
#include "scene_parts.h"

#include <algorithm>
#include <cmath>

namespace demopair {

namespace {

// Builds the scene by adding layers of gray change to one square raster. RenderScene fills it with
// the background, then adds three noise textures, the cells and the vesicles; overlapping
// structures therefore sum instead of hiding one another. The drawing steps work in raster pixels,
// margin included, while At takes image coordinates and shifts them by the margin. The steps draw
// from shared random streams, so changing the order or number of draws changes the scene that a
// seed gives.
constexpr float kBackground = 140.0f;

}  // namespace

// Each pixel blends lattice values ix and ix + 1 on rows iy and iy + 1, so the lattice must reach
// one value past the last position's cell. Positions must not be negative, because the casts
// truncate towards zero instead of rounding down.
void AddLatticeTexture(SceneRaster &scene, const std::vector<float> &lattice, int cells,
                       double spacing, double shift, double amplitude) {
  for (int y = 0; y < scene.stride; ++y) {
    const double gy = (y + 0.5) / spacing + shift;
    const int iy = static_cast<int>(gy);
    const double ty = Fade(gy - iy);
    const float *row0 = &lattice[static_cast<std::size_t>(iy) * cells];
    const float *row1 = row0 + cells;
    float *out = &scene.values[static_cast<std::size_t>(y) * scene.stride];
    for (int x = 0; x < scene.stride; ++x) {
      const double gx = (x + 0.5) / spacing + shift;
      const int ix = static_cast<int>(gx);
      const double tx = Fade(gx - ix);
      const double top = row0[ix] + (row0[ix + 1] - row0[ix]) * tx;
      const double bottom = row1[ix] + (row1[ix + 1] - row1[ix]) * tx;
      out[x] += static_cast<float>(amplitude * (top + (bottom - top) * ty));
    }
  }
}

void AddTexture(SceneRaster &scene, double spacing, double amplitude, RandomSource &random) {
  // Leaves room for the right and lower neighbours of the last pixel's cell: stride 100 and
  // spacing 40 give 5 values a side, and the last centre, at 99.5 / 40 = 2.49, uses values 2 and
  // 3.
  const int cells = static_cast<int>(scene.stride / spacing) + 3;
  std::vector<float> lattice(static_cast<std::size_t>(cells) * cells);
  for (float &value : lattice) value = static_cast<float>(random.Uniform(-1.0, 1.0));
  AddLatticeTexture(scene, lattice, cells, spacing, 0.0, amplitude);
}

namespace {

double OutlineRadius(const Cell &cell, double theta) {
  double scale = 1.0;
  // Whole-number multiples of theta make the outline meet itself where atan2 jumps from pi to -pi.
  for (int k = 0; k < 3; ++k) scale += cell.wobble[k] * std::cos((k + 2) * theta + cell.phase[k]);
  return cell.radius * scale;
}

}  // namespace

void AddCell(SceneRaster &scene, const Cell &cell) {
  constexpr double kMembraneSigma = 1.1;   // pixels: a membrane about 2.5 px wide
  constexpr double kMembraneDepth = 75.0;  // gray levels at its middle
  constexpr double kEdgeSoftness = 1.5;    // pixels over which the interior fades in
  // AddCells keeps each wobble within 0.08, so the outline stays within 1.24 radii; the rest of
  // the reach lets the membrane and the soft edge fade out before the box cuts them off.
  const double reach = cell.radius * 1.4 + 6.0;
  const int x0 = std::max(0, static_cast<int>(cell.cx - reach));
  const int x1 = std::min(scene.stride - 1, static_cast<int>(cell.cx + reach));
  const int y0 = std::max(0, static_cast<int>(cell.cy - reach));
  const int y1 = std::min(scene.stride - 1, static_cast<int>(cell.cy + reach));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double dx = x + 0.5 - cell.cx, dy = y + 0.5 - cell.cy;
      // Radial distance to the outline; close to the normal distance
      // because the harmonics are small.
      const double distance = std::hypot(dx, dy) - OutlineRadius(cell, std::atan2(dy, dx));
      // The distance is negative inside the outline. On it the membrane takes its full 75 and the
      // interior term stands at half; 5 pixels inside, the membrane is practically gone and the
      // interior is at about 97 percent.
      const double membrane = kMembraneDepth * std::exp(-distance * distance / (2 * kMembraneSigma * kMembraneSigma));
      const double inside = cell.interior / (1.0 + std::exp(distance / kEdgeSoftness));
      scene.values[static_cast<std::size_t>(y) * scene.stride + x] += static_cast<float>(inside - membrane);
    }
}

namespace {

void AddCells(SceneRaster &scene, RandomSource &random) {
  const double area = static_cast<double>(scene.stride) * scene.stride;
  // One cell per 30000 raster pixels but at least four: a stride of 600 gives 12, while 300 gives
  // 3, raised to 4.
  const int count = std::max(4, static_cast<int>(area / 30000.0));
  for (int i = 0; i < count; ++i) {
    Cell cell;
    cell.cx = random.Uniform(0.0, scene.stride);
    cell.cy = random.Uniform(0.0, scene.stride);
    cell.radius = random.Uniform(25.0, 110.0);
    for (int k = 0; k < 3; ++k) {
      cell.wobble[k] = random.Uniform(-0.08, 0.08);
      cell.phase[k] = random.Uniform(0.0, 2.0 * M_PI);
    }
    cell.interior = random.Uniform(-20.0, 20.0);
    AddCell(scene, cell);
  }
}

}  // namespace

void AddVesicle(SceneRaster &scene, double cx, double cy, double radius, bool ring) {
  const double reach = radius + 5.0;
  const int x0 = std::max(0, static_cast<int>(cx - reach));
  const int x1 = std::min(scene.stride - 1, static_cast<int>(cx + reach));
  const int y0 = std::max(0, static_cast<int>(cy - reach));
  const int y1 = std::min(scene.stride - 1, static_cast<int>(cy + reach));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      double change;
      if (ring) {
        const double rim = r - radius;
        // The first term lightens the core by nearly 12 and has dropped to 6 at the rim, where the
        // second takes 65, a net change of -59.
        change = 12.0 / (1.0 + std::exp((r - radius) / 0.8)) - 65.0 * std::exp(-rim * rim / 1.2);
      } else {
        // The blob's width follows its radius: -55 at the centre, about -10 at r = radius.
        change = -55.0 * std::exp(-r * r / (0.6 * radius * radius));
      }
      scene.values[static_cast<std::size_t>(y) * scene.stride + x] += static_cast<float>(change);
    }
}

namespace {

void AddVesicles(SceneRaster &scene, RandomSource &random) {
  const double area = static_cast<double>(scene.stride) * scene.stride;
  const int count = static_cast<int>(area / 2500.0);
  for (int i = 0; i < count; ++i) {
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order.
    const double cx = random.Uniform(0.0, scene.stride);
    const double cy = random.Uniform(0.0, scene.stride);
    const double radius = random.Uniform(2.5, 7.0);
    AddVesicle(scene, cx, cy, radius, random.Unit() < 0.6);
  }
}

}  // namespace

float SceneRaster::At(double x, double y) const {
  // Raster pixel k has its centre at image coordinate k - margin + 0.5.
  const double fx = std::clamp(x + margin - 0.5, 0.0, stride - 1.0);
  const double fy = std::clamp(y + margin - 0.5, 0.0, stride - 1.0);
  // Stopping at stride - 2 keeps the right neighbour inside the raster: at fx = stride - 1 the
  // fraction becomes 1, which yields the last pixel exactly.
  const int ix = std::min(static_cast<int>(fx), stride - 2);
  const int iy = std::min(static_cast<int>(fy), stride - 2);
  const double tx = fx - ix, ty = fy - iy;
  const float *p = &values[static_cast<std::size_t>(iy) * stride + ix];
  const double top = p[0] + (p[1] - p[0]) * tx;
  const double bottom = p[stride] + (p[stride + 1] - p[stride]) * tx;
  return static_cast<float>(top + (bottom - top) * ty);
}

SceneRaster RenderScene(int size, int margin, RandomSource &random, RandomSource &grain) {
  SceneRaster scene;
  scene.size = size;
  scene.margin = margin;
  scene.stride = size + 2 * margin;
  scene.values.assign(static_cast<std::size_t>(scene.stride) * scene.stride, kBackground);
  AddTexture(scene, 40.0, 16.0, random);
  AddTexture(scene, 12.0, 10.0, random);
  // With a separate grain source this step takes nothing from the main stream, so the cells and
  // vesicles drawn next stay the same whatever the grain.
  AddTexture(scene, 4.0, 6.0, grain);
  AddCells(scene, random);
  AddVesicles(scene, random);
  return scene;
}

}  // namespace demopair
