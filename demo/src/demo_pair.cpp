// demo_pair.cpp -- makes a demo pair: the scene as reference, the scene seen through the deformation as moving image, and the true map.
#include <pairreg/demopair.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "defects.h"
#include "deformation.h"
#include "random_source.h"
#include "scene.h"

namespace {

using demopair::Defects;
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
constexpr std::uint64_t kDefectSalt = 0x5ec7'0000'0000'0003ull;

constexpr int kSmallestSize = 64, kLargestSize = 32768;
constexpr unsigned kAllDefects = DEMO_DEFECT_FOLD | DEMO_DEFECT_CRACK;

// Resin in a crack: bright and flat, whatever the imaging.
constexpr double kResinGray = 218.0, kResinNoise = 3.0;

unsigned char ToByte(double value) {
  const double rounded = std::nearbyint(value);
  return static_cast<unsigned char>(rounded < 0.0 ? 0.0 : rounded > 255.0 ? 255.0 : rounded);
}

// The moving image's position (x, y) seen in the reference.
struct TrueMapping {
  const Deformation &deformation;
  const Defects &defects;

  void Displacement(double x, double y, double *dx, double *dy) const {
    deformation.Displacement(x, y, dx, dy);
    defects.AddDisplacement(x, y, dx, dy);
  }
};

// What the moving image's pixel shows before its noise, in the scene's gray
// levels, or the resin's gray (taken as it is) when `resin` is set.
double ImageValue(const SceneRaster &imageScene, const TrueMapping &mapping, const Imaging &imaging,
                  double x, double y, bool *resin) {
  const Defects::Shows shows = mapping.defects.At(x, y);
  *resin = shows == Defects::Shows::kResin;
  if (*resin) return kResinGray;
  double dx, dy;
  mapping.Displacement(x, y, &dx, &dy);
  const double seen = shows == Defects::Shows::kFold ? mapping.defects.FoldGray(x, y)
                                                     : imageScene.At(x + dx, y + dy);
  return imaging.imageGain * seen + imaging.imageOffset;
}

// Reference pixels are the reference scene at their centres; moving image
// pixels are the image's scene at the deformed position of their centres.
void FillImages(const SceneRaster &referenceScene, const SceneRaster &imageScene,
                const TrueMapping &mapping, const Imaging &imaging, RandomSource &random,
                DemoPair *pair) {
  const int size = pair->size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * size + x;
      pair->reference[at] = ToByte(referenceScene.Pixel(x, y) + imaging.noiseSigma * random.Normal());
      bool resin;
      const double value = ImageValue(imageScene, mapping, imaging, x + 0.5, y + 0.5, &resin);
      pair->image[at] = ToByte(value + (resin ? kResinNoise : imaging.noiseSigma) * random.Normal());
      if (pair->mask != nullptr) pair->mask[at] = mapping.defects.Usable(x + 0.5, y + 0.5) ? 255 : 0;
    }
}

void FillTruth(const TrueMapping &mapping, DemoPair *pair) {
  const double spacing = 1 << kTruthLevel;
  for (int j = 0; j < pair->truthHeight; ++j)
    for (int i = 0; i < pair->truthWidth; ++i) {
      double dx, dy;
      mapping.Displacement(i * spacing, j * spacing, &dx, &dy);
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
// Defects draw from a stream of their own and widen the scene's margin by
// the shift they add, so that a pair without them stays as it was.
void DrawPair(unsigned long seed, double maxDisplacement, const Imaging &imaging,
              const Defects &defects, DemoPair *pair) {
  const int size = pair->size;
  const int margin = static_cast<int>(std::ceil(maxDisplacement + defects.LargestShift())) + 8;
  RandomSource random(seed);
  RandomSource replay = random;
  RandomSource referenceGrain(seed ^ kReferenceGrainSalt), imageGrain(seed ^ kImageGrainSalt);
  const SceneRaster referenceScene = demopair::RenderScene(
      size, margin, random, imaging.grainRedrawn ? referenceGrain : random);
  SceneRaster imageScene;
  if (imaging.grainRedrawn) imageScene = demopair::RenderScene(size, margin, replay, imageGrain);
  const Deformation deformation(size, maxDisplacement, random);
  const TrueMapping mapping{deformation, defects};
  FillImages(referenceScene, imaging.grainRedrawn ? imageScene : referenceScene, mapping, imaging,
             random, pair);
  FillTruth(mapping, pair);
}

// One line into `error` for a request the generator cannot make, or false.
bool Refused(int size, double maxDisplacement, DemoPairKind kind, unsigned defects, char *error) {
  if (kind != DEMO_PAIR_EASY && kind != DEMO_PAIR_SECTIONS) {
    std::snprintf(error, 4096, "Unknown kind of demo pair %d\n", static_cast<int>(kind));
  } else if (size < kSmallestSize || size > kLargestSize) {
    std::snprintf(error, 4096, "Demo pair size %d is not from %d to %d\n", size, kSmallestSize,
                  kLargestSize);
  } else if (!(maxDisplacement >= 0.0 && maxDisplacement <= 64.0)) {
    std::snprintf(error, 4096, "Largest displacement %g is not from 0 to 64 pixels\n", maxDisplacement);
  } else if ((defects & ~kAllDefects) != 0) {
    std::snprintf(error, 4096, "Unknown demo pair defects %#x\n", defects);
  } else {
    return false;
  }
  return true;
}

unsigned char *Allocate(std::size_t bytes) { return static_cast<unsigned char *>(std::malloc(bytes)); }

}  // namespace

extern "C" int MakeDemoPair(int size, unsigned long seed, double maxDisplacement, DemoPair *pair,
                            char *error) {
  return MakeDemoPairOfKind(size, seed, maxDisplacement, DEMO_PAIR_EASY, pair, error);
}

extern "C" int MakeDemoPairOfKind(int size, unsigned long seed, double maxDisplacement,
                                  DemoPairKind kind, DemoPair *pair, char *error) {
  return MakeDemoPairWithDefects(size, seed, maxDisplacement, kind, DEMO_DEFECTS_NONE, pair, error);
}

extern "C" int MakeDemoPairWithDefects(int size, unsigned long seed, double maxDisplacement,
                                       DemoPairKind kind, unsigned defects, DemoPair *pair,
                                       char *error) {
  *pair = DemoPair{};
  if (Refused(size, maxDisplacement, kind, defects, error)) return 0;
  pair->size = size;
  pair->truthLevel = kTruthLevel;
  pair->truthWidth = pair->truthHeight = (size + (1 << kTruthLevel) - 1) / (1 << kTruthLevel) + 1;
  const std::size_t pixels = static_cast<std::size_t>(size) * size;
  pair->image = Allocate(pixels);
  pair->reference = Allocate(pixels);
  pair->truth = static_cast<MapElement *>(
      std::malloc(sizeof(MapElement) * pair->truthWidth * pair->truthHeight));
  try {
    RandomSource defectStream(seed ^ kDefectSalt);
    const Defects drawn(size, defects, defectStream);
    if (drawn.Any()) pair->mask = Allocate(pixels);
    if (pair->image == nullptr || pair->reference == nullptr || pair->truth == nullptr ||
        (drawn.Any() && pair->mask == nullptr))
      throw std::bad_alloc();
    pair->fold = drawn.Fold();
    pair->crack = drawn.Crack();
    DrawPair(seed, maxDisplacement, ImagingOf(kind), drawn, pair);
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
  std::free(pair->mask);
  pair->image = pair->reference = pair->mask = nullptr;
  pair->truth = nullptr;
}

extern "C" MapElement *DemoIdentityMap(int size, int *level, int *width, int *height) {
  int top = 0;
  while ((2 << top) <= size) ++top;
  *level = top < 8 ? top : 8;
  *width = *height = (size + (1 << *level) - 1) / (1 << *level) + 1;
  MapElement *map = static_cast<MapElement *>(std::malloc(sizeof(MapElement) * *width * *height));
  if (map == nullptr) return nullptr;
  for (int j = 0; j < *height; ++j)
    for (int i = 0; i < *width; ++i)
      map[j * *width + i] = MapElement{static_cast<float>(i), static_cast<float>(j), 1.0f};
  return map;
}
