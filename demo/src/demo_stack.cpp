// demo_stack.cpp -- makes a demo stack's specimen and, one at a time, its sections: image, fold mask and truth.
#include <pairreg/demostack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "random_source.h"
#include "scene.h"
#include "section_pose.h"
#include "specimen.h"

struct DemoSpecimen {
  DemoStackOptions options;
  std::vector<int> missing;
  int margin;
  demopair::Specimen specimen;
};

namespace {

using demopair::RandomSource;
using demopair::SectionPose;

constexpr int kTruthLevel = 5;
constexpr int kSmallestSize = 64, kLargestSize = 32768, kMostSections = 100000;
constexpr std::uint64_t kSpecimenSalt = 0x57ac'0000'0000'0001ull;
constexpr std::uint64_t kGrainSalt = 0x57ac'0000'0000'0002ull;
constexpr std::uint64_t kImagingSalt = 0x57ac'0000'0000'0003ull;

// As the demo pairs that imitate consecutive sections: noise of sigma 15,
// and each section a contrast and brightness of its own, between the
// reference's and the moving image's of such a pair.
constexpr double kNoiseSigma = 15.0;
constexpr double kGainLow = 0.8, kGainHigh = 1.25, kBrightnessLow = -40.0, kBrightnessHigh = 30.0;
// Pure noise: no specimen, a gray and spread like a section's.
constexpr double kNoiseGray = 140.0, kNoiseSpread = 35.0;

unsigned char ToByte(double value) {
  const double rounded = std::nearbyint(value);
  return static_cast<unsigned char>(rounded < 0.0 ? 0.0 : rounded > 255.0 ? 255.0 : rounded);
}

bool InRange(int z, int sections) { return z >= 0 && z < sections; }

// One line into `error` for options the generator cannot make, or false.
bool Refused(const DemoStackOptions &o, char *error) {
  if (o.sections < 1 || o.sections > kMostSections) {
    std::snprintf(error, 4096, "Demo stack of %d sections is not of 1 to %d\n", o.sections, kMostSections);
  } else if (o.size < kSmallestSize || o.size > kLargestSize) {
    std::snprintf(error, 4096, "Demo stack size %d is not from %d to %d\n", o.size, kSmallestSize, kLargestSize);
  } else if (!(o.maxOffset >= 0.0 && o.maxOffset <= 0.25 * o.size)) {
    std::snprintf(error, 4096, "Largest offset %g is not from 0 to a quarter of the size (%g pixels)\n",
                  o.maxOffset, 0.25 * o.size);
  } else if (!(o.maxRotation >= 0.0 && o.maxRotation <= 5.0)) {
    std::snprintf(error, 4096, "Largest rotation %g is not from 0 to 5 degrees\n", o.maxRotation);
  } else if (!(o.maxDisplacement >= 0.0 && o.maxDisplacement <= 64.0)) {
    std::snprintf(error, 4096, "Largest displacement %g is not from 0 to 64 pixels\n", o.maxDisplacement);
  } else if (o.fold != -1 && !InRange(o.fold, o.sections)) {
    std::snprintf(error, 4096, "Folded section %d is not one of the %d sections\n", o.fold, o.sections);
  } else if (o.noiseSection != -1 && !InRange(o.noiseSection, o.sections)) {
    std::snprintf(error, 4096, "Noise section %d is not one of the %d sections\n", o.noiseSection, o.sections);
  } else {
    for (int i = 0; i < o.missingCount; ++i)
      if (!InRange(o.missing[i], o.sections)) {
        std::snprintf(error, 4096, "Missing section %d is not one of the %d sections\n", o.missing[i], o.sections);
        return true;
      }
    return false;
  }
  return true;
}

DemoSectionKind KindOf(const DemoSpecimen &specimen, int z) {
  const std::vector<int> &missing = specimen.missing;
  if (std::find(missing.begin(), missing.end(), z) != missing.end()) return DEMO_SECTION_MISSING;
  return z == specimen.options.noiseSection ? DEMO_SECTION_NOISE : DEMO_SECTION_TISSUE;
}

void FillNoise(unsigned long seed, int z, DemoSection *section) {
  RandomSource noise(demopair::SectionSeed(seed, z, kImagingSalt));
  const std::size_t pixels = static_cast<std::size_t>(section->size) * section->size;
  for (std::size_t at = 0; at < pixels; ++at)
    section->image[at] = ToByte(kNoiseGray + kNoiseSpread * noise.Normal());
}

// Each pixel shows the cross-section at the specimen position of its centre.
void FillTissue(const DemoSpecimen &specimen, const SectionPose &pose, int z, DemoSection *section) {
  const unsigned long seed = specimen.options.seed;
  RandomSource grain(demopair::SectionSeed(seed, z, kGrainSalt));
  RandomSource imaging(demopair::SectionSeed(seed, z, kImagingSalt));
  const double gain = imaging.Uniform(kGainLow, kGainHigh);
  const double brightness = imaging.Uniform(kBrightnessLow, kBrightnessHigh);
  const demopair::SceneRaster plane = specimen.specimen.CrossSection(z, specimen.margin, grain);
  const demopair::Defects &defects = pose.DefectsOf();
  const int size = section->size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      double seen;
      if (defects.At(cx, cy) == demopair::Defects::Shows::kFold) {
        seen = defects.FoldGray(cx, cy);
      } else {
        double sx, sy;
        pose.SpecimenPosition(cx, cy, &sx, &sy);
        seen = plane.At(sx, sy);
      }
      const std::size_t at = static_cast<std::size_t>(y) * size + x;
      section->image[at] = ToByte(gain * seen + brightness + kNoiseSigma * imaging.Normal());
      if (section->mask != nullptr) section->mask[at] = defects.Usable(cx, cy) ? 255 : 0;
    }
}

void FillTruth(const SectionPose &pose, DemoSection *section) {
  const double spacing = 1 << kTruthLevel;
  for (int j = 0; j < section->truthHeight; ++j)
    for (int i = 0; i < section->truthWidth; ++i) {
      double sx, sy;
      pose.SpecimenPosition(i * spacing, j * spacing, &sx, &sy);
      section->truth[j * section->truthWidth + i] =
          MapElement{static_cast<float>(sx / spacing), static_cast<float>(sy / spacing), 1.0f};
    }
}

void Allocate(DemoSection *section, bool folded) {
  const std::size_t pixels = static_cast<std::size_t>(section->size) * section->size;
  section->image = static_cast<unsigned char *>(std::malloc(pixels));
  if (section->image == nullptr) throw std::bad_alloc();
  if (section->kind != DEMO_SECTION_TISSUE) return;
  const std::size_t nodes = static_cast<std::size_t>(section->truthWidth) * section->truthHeight;
  section->truth = static_cast<MapElement *>(std::malloc(sizeof(MapElement) * nodes));
  if (section->truth == nullptr) throw std::bad_alloc();
  if (!folded) return;
  section->mask = static_cast<unsigned char *>(std::malloc(pixels));
  if (section->mask == nullptr) throw std::bad_alloc();
}

void DrawSection(const DemoSpecimen &specimen, int z, DemoSection *section) {
  const bool folded = z == specimen.options.fold && section->kind == DEMO_SECTION_TISSUE;
  const SectionPose pose(specimen.options, z, folded);
  section->offsetX = pose.OffsetX();
  section->offsetY = pose.OffsetY();
  section->rotation = pose.RotationDegrees();
  if (section->kind == DEMO_SECTION_MISSING) return;
  Allocate(section, folded);
  if (section->kind == DEMO_SECTION_NOISE) return FillNoise(specimen.options.seed, z, section);
  FillTissue(specimen, pose, z, section);
  FillTruth(pose, section);
}

}  // namespace

extern "C" void DemoStackDefaults(int sections, int size, unsigned long seed, DemoStackOptions *options) {
  *options = DemoStackOptions{};
  options->sections = sections;
  options->size = size;
  options->seed = seed;
  options->maxOffset = 0.1 * size;
  options->maxRotation = 2.0;
  // Two sections' deformations differ by up to twice this: as much as a
  // demo pair's images.
  options->maxDisplacement = 0.5 * DEMO_PAIR_MAX_DISPLACEMENT;
  options->fold = options->noiseSection = -1;
}

extern "C" int MakeDemoSpecimen(const DemoStackOptions *options, DemoSpecimen **specimen, char *error) {
  *specimen = nullptr;
  if (Refused(*options, error)) return 0;
  try {
    const double reach = demopair::SectionReach(*options);
    RandomSource random(options->seed ^ kSpecimenSalt);
    *specimen = new DemoSpecimen{*options, std::vector<int>(options->missing, options->missing + options->missingCount),
                                 static_cast<int>(std::ceil(reach)),
                                 demopair::Specimen(options->size, reach, options->sections, random)};
    (*specimen)->options.missing = nullptr;
    (*specimen)->options.missingCount = 0;
  } catch (const std::bad_alloc &) {
    std::snprintf(error, 4096, "Out of memory for the specimen of a demo stack\n");
    return 0;
  }
  return 1;
}

extern "C" void FreeDemoSpecimen(DemoSpecimen *specimen) { delete specimen; }

extern "C" int MakeDemoSection(const DemoSpecimen *specimen, int z, DemoSection *section, char *error) {
  *section = DemoSection{};
  if (!InRange(z, specimen->options.sections)) {
    std::snprintf(error, 4096, "Section %d is not one of the %d sections\n", z, specimen->options.sections);
    return 0;
  }
  section->z = z;
  section->kind = KindOf(*specimen, z);
  section->size = specimen->options.size;
  section->truthLevel = kTruthLevel;
  section->truthWidth = section->truthHeight = (section->size + (1 << kTruthLevel) - 1) / (1 << kTruthLevel) + 1;
  try {
    DrawSection(*specimen, z, section);
  } catch (const std::bad_alloc &) {
    FreeDemoSection(section);
    std::snprintf(error, 4096, "Out of memory for a demo section of %d x %d pixels\n", section->size,
                  section->size);
    return 0;
  }
  return 1;
}

extern "C" void FreeDemoSection(DemoSection *section) {
  std::free(section->image);
  std::free(section->mask);
  std::free(section->truth);
  section->image = section->mask = nullptr;
  section->truth = nullptr;
}
