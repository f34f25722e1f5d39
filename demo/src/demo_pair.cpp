// demo_pair.cpp -- makes a demo pair: the scene as reference, the scene seen through the deformation as moving image, and the true map.
#include <pairreg/demopair.h>

#include <cmath>
#include <cstdint>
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

constexpr int kTruthLevel = 6;

// How the two images of a kind of pair are taken from the scene.
struct Imaging {
  double noiseSigma;   // gray levels, on both images
  double imageGain;    // the moving image's contrast change
  double imageOffset;  // and brightness change
  bool grainRedrawn;   // the moving image's section shows other grain
};

// Consecutive sections: heavier noise, a brighter-contrast but darker
// moving image, and grain of its own, so that only the larger structures
// are shared.
Imaging ImagingOf(DemoPairKind kind) {
  return kind == DEMO_PAIR_SECTIONS ? Imaging{15.0, 1.25, -40.0, true}
                                    : Imaging{6.0, 0.8, 30.0, false};
}

// Seeds of the sections' grain streams, apart from the seed's own stream
// (mt19937_64 streams of different seeds are unrelated).
constexpr std::uint64_t kReferenceGrainSalt = 0x5ec7'0000'0000'0001ull;
constexpr std::uint64_t kImageGrainSalt = 0x5ec7'0000'0000'0002ull;

bool SizeIsSupported(int size) {
  return size >= 64 && size <= 8192 && (size & (size - 1)) == 0;
}

unsigned char ToByte(double value) {
  const double rounded = std::nearbyint(value);
  return static_cast<unsigned char>(rounded < 0.0 ? 0.0 : rounded > 255.0 ? 255.0 : rounded);
}

// Reference pixels are the reference scene at their centres; moving image
// pixels are the image's scene at the deformed position of their centres.
void FillImages(const SceneRaster &referenceScene, const SceneRaster &imageScene,
                const Deformation &deformation, const Imaging &imaging, RandomSource &random,
                DemoPair *pair) {
  const int size = pair->size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * size + x;
      pair->reference[at] = ToByte(referenceScene.Pixel(x, y) + imaging.noiseSigma * random.Normal());
      double dx, dy;
      deformation.Displacement(x + 0.5, y + 0.5, &dx, &dy);
      const double seen = imageScene.At(x + 0.5 + dx, y + 0.5 + dy);
      pair->image[at] = ToByte(imaging.imageGain * seen + imaging.imageOffset +
                               imaging.noiseSigma * random.Normal());
    }
}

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

// The easy pair draws everything from the seed's stream, in an order kept
// so that its pairs stay as they were. Sections draw their grain from
// streams of their own, and the image's scene replays the seed's stream so
// that its larger structures are the reference's.
void DrawPair(unsigned long seed, double maxDisplacement, const Imaging &imaging, DemoPair *pair) {
  const int size = pair->size;
  const int margin = static_cast<int>(std::ceil(maxDisplacement)) + 8;
  RandomSource random(seed);
  RandomSource replay = random;
  RandomSource referenceGrain(seed ^ kReferenceGrainSalt), imageGrain(seed ^ kImageGrainSalt);
  const SceneRaster referenceScene = demopair::RenderScene(
      size, margin, random, imaging.grainRedrawn ? referenceGrain : random);
  SceneRaster imageScene;
  if (imaging.grainRedrawn) imageScene = demopair::RenderScene(size, margin, replay, imageGrain);
  const Deformation deformation(size, maxDisplacement, random);
  FillImages(referenceScene, imaging.grainRedrawn ? imageScene : referenceScene, deformation,
             imaging, random, pair);
  FillTruth(deformation, pair);
}

}  // namespace

extern "C" int MakeDemoPair(int size, unsigned long seed, double maxDisplacement, DemoPair *pair,
                            char *error) {
  return MakeDemoPairOfKind(size, seed, maxDisplacement, DEMO_PAIR_EASY, pair, error);
}

extern "C" int MakeDemoPairOfKind(int size, unsigned long seed, double maxDisplacement,
                                  DemoPairKind kind, DemoPair *pair, char *error) {
  *pair = DemoPair{};
  if (kind != DEMO_PAIR_EASY && kind != DEMO_PAIR_SECTIONS) {
    std::snprintf(error, 4096, "Unknown kind of demo pair %d\n", static_cast<int>(kind));
    return 0;
  }
  if (!SizeIsSupported(size)) {
    std::snprintf(error, 4096, "Demo pair size %d is not a power of two from 64 to 8192\n", size);
    return 0;
  }
  if (!(maxDisplacement >= 0.0 && maxDisplacement <= 64.0)) {
    std::snprintf(error, 4096, "Largest displacement %g is not from 0 to 64 pixels\n", maxDisplacement);
    return 0;
  }
  pair->size = size;
  pair->truthLevel = kTruthLevel;
  pair->truthWidth = pair->truthHeight = (size >> kTruthLevel) + 1;
  const std::size_t pixels = static_cast<std::size_t>(size) * size;
  pair->image = static_cast<unsigned char *>(std::malloc(pixels));
  pair->reference = static_cast<unsigned char *>(std::malloc(pixels));
  pair->truth = static_cast<MapElement *>(
      std::malloc(sizeof(MapElement) * pair->truthWidth * pair->truthHeight));
  try {
    if (pair->image == nullptr || pair->reference == nullptr || pair->truth == nullptr)
      throw std::bad_alloc();
    DrawPair(seed, maxDisplacement, ImagingOf(kind), pair);
  } catch (const std::bad_alloc &) {
    FreeDemoPair(pair);
    std::snprintf(error, 4096, "Out of memory for a demo pair of %d x %d pixels\n", size, size);
    return 0;
  }
  return 1;
}

extern "C" void FreeDemoPair(DemoPair *pair) {
  std::free(pair->image);
  std::free(pair->reference);
  std::free(pair->truth);
  pair->image = pair->reference = nullptr;
  pair->truth = nullptr;
}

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
