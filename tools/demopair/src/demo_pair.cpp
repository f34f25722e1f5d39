// demo_pair.cpp -- makes a demo pair: the scene as reference, the scene seen through the deformation as moving image, and the true map.
#include <pairreg/demopair.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "deformation.h"
#include "random_source.h"
#include "scene.h"

namespace {

using demopair::Deformation;
using demopair::RandomSource;
using demopair::SceneRaster;

// Builds a synthetic image pair whose true map is known, because the moving image and the truth
// grid are both computed from one Deformation. A single RandomSource, seeded by the caller, passes
// through the scene, the deformation and the pixel noise in that order, so reordering those steps
// changes what a given seed produces. The buffers come from malloc and belong to the caller, who
// returns them through FreeDemoPair. A separate function makes an identity map to start an
// alignment from.
constexpr int kTruthLevel = 6;
constexpr double kNoiseSigma = 6.0;     // gray levels, on both images
constexpr double kImageGain = 0.8;      // the moving image's contrast change
constexpr double kImageOffset = 30.0;   // and brightness change

// size & (size - 1) clears the lowest set bit, leaving zero only for a power of two: 128 & 127 is
// 0, but 96 & 95 is 64. The lower limit of 64 gives the truth grid at least one full cell.
bool SizeIsSupported(int size) {
  return size >= 64 && size <= 8192 && (size & (size - 1)) == 0;
}

// Clamping comes before the cast because converting an out-of-range double to unsigned char is
// undefined. For example, 260.7 rounds to 261 and is stored as 255.
unsigned char ToByte(double value) {
  const double rounded = std::nearbyint(value);
  return static_cast<unsigned char>(rounded < 0.0 ? 0.0 : rounded > 255.0 ? 255.0 : rounded);
}

// Reference pixels are the scene at their centres; moving image pixels
// are the scene at the deformed position of their centres.
void FillImages(const SceneRaster &scene, const Deformation &deformation, RandomSource &random,
                DemoPair *pair) {
  const int size = pair->size;
  // Each pixel draws noise twice, for the reference first and then for the moving image, so the
  // loop order is part of the result for a seed.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * size + x;
      pair->reference[at] = ToByte(scene.Pixel(x, y) + kNoiseSigma * random.Normal());
      double dx, dy;
      deformation.Displacement(x + 0.5, y + 0.5, &dx, &dy);
      const double seen = scene.At(x + 0.5 + dx, y + 0.5 + dy);
      // A scene value of 100 becomes 0.8 * 100 + 30 = 110 before noise.
      pair->image[at] = ToByte(kImageGain * seen + kImageOffset + kNoiseSigma * random.Normal());
    }
}

// Nodes are stored in grid units, not pixels: node 2 sits at pixel position 128, and a
// displacement of 16 gives (128 + 16) / 64 = 2.25. No half pixel is added, since nodes lie on
// pixel corners in the frame where FillImages puts centres at x + 0.5.
void FillTruth(const Deformation &deformation, DemoPair *pair) {
  const double spacing = 1 << kTruthLevel;
  for (int j = 0; j < pair->truthHeight; ++j)
    for (int i = 0; i < pair->truthWidth; ++i) {
      double dx, dy;
      deformation.Displacement(i * spacing, j * spacing, &dx, &dy);
      MapElement &node = pair->truth[j * pair->truthWidth + i];
      node.x = static_cast<float>((i * spacing + dx) / spacing);
      node.y = static_cast<float>((j * spacing + dy) / spacing);
      node.c = 1.0f;
    }
}

}  // namespace

// Returns 1 with the pair filled, or 0 with a message in error, which must hold 4096 bytes. The
// pair is overwritten without being freed, so it must not own buffers on entry.
extern "C" int MakeDemoPair(int size, unsigned long seed, double maxDisplacement, DemoPair *pair,
                            char *error) {
  *pair = DemoPair{};
  if (!SizeIsSupported(size)) {
    std::snprintf(error, 4096, "Demo pair size %d is not a power of two from 64 to 8192\n", size);
    return 0;
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(maxDisplacement >= 0.0 && maxDisplacement <= 64.0)) {
    std::snprintf(error, 4096, "Largest displacement %g is not from 0 to 64 pixels\n", maxDisplacement);
    return 0;
  }
  pair->size = size;
  pair->truthLevel = kTruthLevel;
  // The extra node closes the last cell: size 1024 gives 16 cells and 17 nodes along each side.
  pair->truthWidth = pair->truthHeight = (size >> kTruthLevel) + 1;
  const std::size_t pixels = static_cast<std::size_t>(size) * size;
  pair->image = static_cast<unsigned char *>(std::malloc(pixels));
  pair->reference = static_cast<unsigned char *>(std::malloc(pixels));
  pair->truth = static_cast<MapElement *>(
      std::malloc(sizeof(MapElement) * pair->truthWidth * pair->truthHeight));
  try {
    // A failed malloc joins the exceptions thrown while building the scene, so one handler cleans
    // up after both.
    if (pair->image == nullptr || pair->reference == nullptr || pair->truth == nullptr)
      throw std::bad_alloc();
    RandomSource random(seed);
    // Displaced positions can leave the image, so the scene needs a border; a displacement of 12.3
    // gives 13 + 8 = 21.
    const int margin = static_cast<int>(std::ceil(maxDisplacement)) + 8;
    const SceneRaster scene = demopair::RenderScene(size, margin, random);
    const Deformation deformation(size, maxDisplacement, random);
    FillImages(scene, deformation, random, pair);
    FillTruth(deformation, pair);
  } catch (const std::bad_alloc &) {
    FreeDemoPair(pair);
    std::snprintf(error, 4096, "Out of memory for a demo pair of %d x %d pixels\n", size, size);
    return 0;
  }
  return 1;
}

// Also works on a partly allocated pair, as free ignores null. Clearing the pointers makes a
// second call harmless.
extern "C" void FreeDemoPair(DemoPair *pair) {
  std::free(pair->image);
  std::free(pair->reference);
  std::free(pair->truth);
  pair->image = pair->reference = nullptr;
  pair->truth = nullptr;
}

// The level is the smallest whose spacing covers size, capped at 8: size 1024 gives level 8 and 5
// x 5 nodes. The caller frees the map; on null, the three outputs have still been written.
extern "C" MapElement *DemoIdentityMap(int size, int *level, int *width, int *height) {
  int top = 0;
  while ((1 << top) < size) ++top;
  *level = top < 8 ? top : 8;
  *width = *height = (size >> *level) + 1;
  MapElement *map = static_cast<MapElement *>(std::malloc(sizeof(MapElement) * *width * *height));
  if (map == nullptr) return nullptr;
  for (int j = 0; j < *height; ++j)
    for (int i = 0; i < *width; ++i)
      map[j * *width + i] = MapElement{static_cast<float>(i), static_cast<float>(j), 1.0f};
  return map;
}
