// specimen.cpp -- draws the demo stack's 3-D specimen and renders its cross-section at a given z.
#include "specimen.h"

#include <algorithm>
#include <cmath>

#include "scene_parts.h"

namespace demopair {

namespace {

constexpr float kBackground = 140.0f;
// The demo scene's densities, per pixel of a section plane.
constexpr double kPixelsPerCell = 30000.0, kPixelsPerVesicle = 2500.0;
// Vesicles span about their radius / kVesiclePixelsPerSection sections on
// each side, so that a vesicle lasts a few sections.
constexpr double kVesiclePixelsPerSection = 2.5;
constexpr double kCellHalfHeightLow = 200.0, kCellHalfHeightHigh = 800.0;
// An ellipsoid profile shows, averaged over its height, pi / 4 of its
// largest cross-section's count of sections; bodies are that much denser.
constexpr double kProfileShare = M_PI / 4.0;
constexpr std::uint64_t kCoarseSalt = 0x7e47'0000'0000'0001ull, kMiddleSalt = 0x7e47'0000'0000'0002ull;

// A hashed lattice value in [-1, 1]: 3-D texture without storing its lattice.
double LatticeValue(std::uint64_t seed, long long i, long long j, long long k) {
  std::uint64_t h = seed ^ (static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ull) ^
                    (static_cast<std::uint64_t>(j) * 0xc2b2ae3d27d4eb4full) ^
                    (static_cast<std::uint64_t>(k) * 0x165667b19e3779f9ull);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return static_cast<double>(h >> 11) * 0x1.0p-52 - 1.0;
}

// How much of a body's largest radius shows at `z`; 0 outside it.
double ProfileAt(double z0, double halfHeight, int z) {
  const double t = (z - z0) / halfHeight;
  return t * t < 1.0 ? std::sqrt(1.0 - t * t) : 0.0;
}

CellBody DrawCell(double low, double high, int sections, RandomSource &random) {
  CellBody cell;
  cell.cx = random.Uniform(low, high);
  cell.cy = random.Uniform(low, high);
  cell.driftX = random.Uniform(-0.02, 0.02);
  cell.driftY = random.Uniform(-0.02, 0.02);
  cell.halfHeight = random.Uniform(kCellHalfHeightLow, kCellHalfHeightHigh);
  cell.z0 = random.Uniform(-cell.halfHeight, sections + cell.halfHeight);
  cell.radius = random.Uniform(25.0, 110.0);
  for (int k = 0; k < 3; ++k) {
    cell.wobble[k] = random.Uniform(-0.08, 0.08);
    cell.phase[k] = random.Uniform(0.0, 2.0 * M_PI);
    cell.turn[k] = random.Uniform(-0.001, 0.001);
  }
  cell.interior = random.Uniform(-20.0, 20.0);
  return cell;
}

VesicleBody DrawVesicle(double low, double high, int sections, RandomSource &random) {
  VesicleBody vesicle;
  vesicle.cx = random.Uniform(low, high);
  vesicle.cy = random.Uniform(low, high);
  vesicle.radius = random.Uniform(2.5, 7.0);
  vesicle.halfHeight = vesicle.radius / kVesiclePixelsPerSection;
  vesicle.z0 = random.Uniform(-vesicle.halfHeight, sections + vesicle.halfHeight);
  vesicle.ring = random.Unit() < 0.6;
  return vesicle;
}

}  // namespace

Specimen::Specimen(int size, double reach, int sections, RandomSource &random) : size_(size) {
  textureSeed_ = (static_cast<std::uint64_t>(random.Unit() * 0x1.0p53) << 11) ^ 0x5eedull;
  const double low = -reach, high = size + reach, area = (high - low) * (high - low);
  const double cellSpan = sections + kCellHalfHeightLow + kCellHalfHeightHigh;
  const double cellShown = kProfileShare * (kCellHalfHeightLow + kCellHalfHeightHigh);
  const long cells = std::max(4L, std::lround(area / kPixelsPerCell * cellSpan / cellShown));
  cells_.reserve(cells);
  for (long i = 0; i < cells; ++i) cells_.push_back(DrawCell(low, high, sections, random));
  const double vesicleHalf = 4.75 / kVesiclePixelsPerSection;  // mean radius 4.75 pixels
  const long vesicles = std::lround(area / kPixelsPerVesicle * (sections + 2 * vesicleHalf) /
                                    (kProfileShare * 2 * vesicleHalf));
  vesicles_.reserve(vesicles);
  for (long i = 0; i < vesicles; ++i) vesicles_.push_back(DrawVesicle(low, high, sections, random));
}

// Value noise over the specimen's pixels and sections, trilinear with the
// smooth weight, so that its pattern changes gradually along z.
void Specimen::AddTexture3D(SceneRaster &scene, int z, double spacing, double zSpacing,
                            double amplitude, std::uint64_t salt) const {
  const std::uint64_t seed = textureSeed_ ^ salt;
  const double gz = z / zSpacing;
  const long long kz = static_cast<long long>(std::floor(gz));
  const double tz = Fade(gz - kz);
  const double origin = -scene.margin / spacing;
  const long long first = static_cast<long long>(std::floor(origin));
  const int cells = static_cast<int>(scene.stride / spacing) + 3;
  std::vector<float> lattice(static_cast<std::size_t>(cells) * cells);
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i)
      lattice[static_cast<std::size_t>(j) * cells + i] = static_cast<float>(
          LatticeValue(seed, first + i, first + j, kz) * (1.0 - tz) +
          LatticeValue(seed, first + i, first + j, kz + 1) * tz);
  AddLatticeTexture(scene, lattice, cells, spacing, origin - first, amplitude);
}

SceneRaster Specimen::CrossSection(int z, int margin, RandomSource &grain) const {
  SceneRaster scene;
  scene.size = size_;
  scene.margin = margin;
  scene.stride = size_ + 2 * margin;
  scene.values.assign(static_cast<std::size_t>(scene.stride) * scene.stride, kBackground);
  AddTexture3D(scene, z, 40.0, 16.0, 16.0, kCoarseSalt);
  AddTexture3D(scene, z, 12.0, 5.0, 10.0, kMiddleSalt);
  AddTexture(scene, 4.0, 6.0, grain);
  for (const CellBody &body : cells_) {
    const double profile = ProfileAt(body.z0, body.halfHeight, z);
    if (body.radius * profile < 4.0) continue;
    const double dz = z - body.z0;
    Cell cell;
    cell.cx = body.cx + body.driftX * dz + margin;
    cell.cy = body.cy + body.driftY * dz + margin;
    cell.radius = body.radius * profile;
    for (int k = 0; k < 3; ++k) {
      cell.wobble[k] = body.wobble[k];
      cell.phase[k] = body.phase[k] + body.turn[k] * dz;
    }
    cell.interior = body.interior;
    AddCell(scene, cell);
  }
  for (const VesicleBody &body : vesicles_) {
    const double radius = body.radius * ProfileAt(body.z0, body.halfHeight, z);
    if (radius >= 1.0) AddVesicle(scene, body.cx + margin, body.cy + margin, radius, body.ring);
  }
  return scene;
}

}  // namespace demopair
