// demo_stack.cpp -- makes a demo stack's specimen and, one at a time, its sections: image, fold mask and truth.
#include <pairreg/demostack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "random_source.h"
#include "scene.h"
#include "section_pose.h"
#include "slice_folder.h"
#include "slice_image.h"
#include "specimen.h"

// Produces a stack's sections one at a time from a shared specimen, which is either generated or a
// list of slice files. MakeDemoSpecimen checks the options and builds that state; MakeDemoSection
// then only reads it, seeding its random streams from the stack's seed and z rather than from
// sections made earlier. For tissue, one pose carries each pixel centre to a specimen position to
// find its gray, and the same pose fills the truth map, so the two agree. Noise sections get an
// image but no truth, and missing ones get only their pose.
struct DemoSpecimen {
  DemoStackOptions options;
  // Copied from the caller's array, so it stays valid after the caller releases that array.
  std::vector<int> missing;
  // SectionReach rounded up to whole pixels, so a reach of 23.2 gives 24; each generated
  // cross-section is drawn with this margin.
  int margin;
  std::optional<demopair::Specimen> specimen;  // the synthetic one, unless slices are given
  std::vector<std::string> slices;             // the specimen folder's slices, z order
};

namespace {

using demopair::RandomSource;
using demopair::SectionPose;

// Truth nodes stand 1 << 5 = 32 pixels apart.
constexpr int kTruthLevel = 5;
constexpr int kSmallestSize = 64, kLargestSize = 32768, kMostSections = 100000;
// Each salt gives its purpose a seed of its own, so drawing more numbers for grain does not shift
// those for imaging. Changing a salt changes the stacks that existing seeds produce.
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

// Rounds before clamping, because converting a double outside 0 to 255 to a byte is undefined:
// 300.2 becomes 255 and -4.0 becomes 0.
unsigned char ToByte(double value) {
  const double rounded = std::nearbyint(value);
  return static_cast<unsigned char>(rounded < 0.0 ? 0.0 : rounded > 255.0 ? 255.0 : rounded);
}

bool InRange(int z, int sections) { return z >= 0 && z < sections; }

// One line into `error` for options the generator cannot make, or false.
bool Refused(const DemoStackOptions &o, char *error) {
  // The first failing check writes the message. Ranges of doubles are tested as !(low <= value &&
  // value <= high) so that a NaN, which fails every comparison, is refused as well. Size is
  // checked before the offset, whose limit depends on it: 1000 pixels allow an offset of up to
  // 250.
  if (o.sections < 1 || o.sections > kMostSections) {
    std::snprintf(error, 4096, "Demo stack of %d sections is not of 1 to %d\n", o.sections, kMostSections);
  } else if (o.size < kSmallestSize || o.size > kLargestSize) {
    std::snprintf(error, 4096, "Demo stack size %d is not from %d to %d\n", o.size, kSmallestSize, kLargestSize);
  } else if (!(o.maxOffset >= 0.0 && o.maxOffset <= 0.25 * o.size)) {
    std::snprintf(error, 4096, "Largest offset %g is not from 0 to a quarter of the size (%g pixels)\n",
                  o.maxOffset, 0.25 * o.size);
  } else if (!(o.maxRotation >= 0.0 && o.maxRotation <= 30.0)) {
    std::snprintf(error, 4096, "Largest rotation %g is not from 0 to 30 degrees\n", o.maxRotation);
  } else if (!(o.maxDisplacement >= 0.0 && o.maxDisplacement <= 64.0)) {
    std::snprintf(error, 4096, "Largest displacement %g is not from 0 to 64 pixels\n", o.maxDisplacement);
  } else if (o.fold != -1 && !InRange(o.fold, o.sections)) {
    std::snprintf(error, 4096, "Folded section %d is not one of the %d sections\n", o.fold, o.sections);
  } else if (o.noiseSection != -1 && !InRange(o.noiseSection, o.sections)) {
    std::snprintf(error, 4096, "Noise section %d is not one of the %d sections\n", o.noiseSection, o.sections);
  } else {
    // With a missingCount of 0 the loop never touches `missing`, which may then be null.
    for (int i = 0; i < o.missingCount; ++i)
      if (!InRange(o.missing[i], o.sections)) {
        std::snprintf(error, 4096, "Missing section %d is not one of the %d sections\n", o.missing[i], o.sections);
        return true;
      }
    return false;
  }
  return true;
}

// Missing takes precedence, so a section listed as missing and also chosen as the noise section is
// missing.
DemoSectionKind KindOf(const DemoSpecimen &specimen, int z) {
  const std::vector<int> &missing = specimen.missing;
  if (std::find(missing.begin(), missing.end(), z) != missing.end()) return DEMO_SECTION_MISSING;
  return z == specimen.options.noiseSection ? DEMO_SECTION_NOISE : DEMO_SECTION_TISSUE;
}

// Needs size set and the image allocated. The stream depends on z, so two noise sections of one
// stack do not share a seed by position in the calling order.
void FillNoise(unsigned long seed, int z, DemoSection *section) {
  RandomSource noise(demopair::SectionSeed(seed, z, kImagingSalt));
  const std::size_t pixels = static_cast<std::size_t>(section->size) * section->size;
  for (std::size_t at = 0; at < pixels; ++at)
    section->image[at] = ToByte(kNoiseGray + kNoiseSpread * noise.Normal());
}

// Each pixel shows `grayAt` the specimen position of its centre, or the
// fold where the fold lies over it, imaged by `develop`.
template <typename GrayAt, typename Develop>
void FillPixels(const SectionPose &pose, const GrayAt &grayAt, const Develop &develop, DemoSection *section) {
  // The defects belong to the pose, so this reference is valid only as long as `pose` lives.
  const demopair::Defects &defects = pose.DefectsOf();
  const int size = section->size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Pixel (x, y) covers a unit square, so its centre lies half a pixel in: pixel 0 is sampled
      // at 0.5. The fold, the pose and the mask are all asked at this same point.
      const double cx = x + 0.5, cy = y + 0.5;
      double seen;
      // The fold is asked first because it hides the tissue below it; `grayAt` is not called for
      // those pixels.
      if (defects.At(cx, cy) == demopair::Defects::Shows::kFold) {
        seen = defects.FoldGray(cx, cy);
      } else {
        double sx, sy;
        pose.SpecimenPosition(cx, cy, &sx, &sy);
        seen = grayAt(sx, sy);
      }
      const std::size_t at = static_cast<std::size_t>(y) * size + x;
      // `develop` runs exactly once per pixel, in row order. A `develop` that draws noise relies
      // on this for the same seed to give the same image.
      section->image[at] = develop(seen);
      // Only a folded section has a mask; 255 marks usable pixels and 0 the others.
      if (section->mask != nullptr) section->mask[at] = defects.Usable(cx, cy) ? 255 : 0;
    }
}

void FillSynthetic(const DemoSpecimen &specimen, const SectionPose &pose, int z, DemoSection *section) {
  const unsigned long seed = specimen.options.seed;
  RandomSource grain(demopair::SectionSeed(seed, z, kGrainSalt));
  RandomSource imaging(demopair::SectionSeed(seed, z, kImagingSalt));
  // Gain and brightness are drawn before the pixel noise from the same stream, so reordering these
  // draws would change every pixel. A gain of 0.9 and a brightness of -10 turn gray 100 into 80
  // before noise.
  const double gain = imaging.Uniform(kGainLow, kGainHigh);
  const double brightness = imaging.Uniform(kBrightnessLow, kBrightnessHigh);
  const demopair::SceneRaster plane = specimen.specimen->CrossSection(z, specimen.margin, grain);
  FillPixels(
      pose, [&](double sx, double sy) { return plane.At(sx, sy); },
      [&](double seen) { return ToByte(gain * seen + brightness + kNoiseSigma * imaging.Normal()); }, section);
}

// Real sections carry their own noise and contrast already, and an
// undistorted section must give its slice back byte for byte: the gray goes
// through as it is.
bool FillFromSlice(const DemoSpecimen &specimen, const SectionPose &pose, int z, DemoSection *section,
                   char *error) {
  demopair::SliceImage slice;
  // The index is in range because ReadSliceList refuses a folder with fewer slices than sections,
  // and z was checked against the section count.
  if (!slice.Read(specimen.slices[z], error)) return false;
  FillPixels(pose, [&](double sx, double sy) { return slice.At(sx, sy); }, ToByte, section);
  return true;
}

void FillTruth(const SectionPose &pose, DemoSection *section) {
  // Nodes stand at multiples of the spacing, not at pixel centres, and hold positions in units of
  // that spacing. Node i = 3 stands at x = 96; if the pose sends it to 104, it stores 104 / 32 =
  // 3.25.
  const double spacing = 1 << kTruthLevel;
  for (int j = 0; j < section->truthHeight; ++j)
    for (int i = 0; i < section->truthWidth; ++i) {
      double sx, sy;
      pose.SpecimenPosition(i * spacing, j * spacing, &sx, &sy);
      section->truth[j * section->truthWidth + i] =
          MapElement{static_cast<float>(sx / spacing), static_cast<float>(sy / spacing), 1.0f};
    }
}

// Expects kind, size and truth dimensions to be set. Each buffer is stored in the section as soon
// as it is obtained, so when a later one fails, MakeDemoSection's handler can free the earlier
// ones. Buffers a section does not need stay null.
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

bool DrawSection(const DemoSpecimen &specimen, int z, DemoSection *section, char *error) {
  // A fold asked for on a missing or noise section is ignored, so no mask is made for it.
  const bool folded = z == specimen.options.fold && section->kind == DEMO_SECTION_TISSUE;
  const SectionPose pose(specimen.options, z, folded);
  // Recorded before the kinds part ways, so missing and noise sections report their pose too.
  section->offsetX = pose.OffsetX();
  section->offsetY = pose.OffsetY();
  section->rotation = pose.RotationDegrees();
  if (section->kind == DEMO_SECTION_MISSING) return true;
  Allocate(section, folded);
  if (section->kind == DEMO_SECTION_NOISE) {
    FillNoise(specimen.options.seed, z, section);
    return true;
  }
  // An empty slice list is what marks a generated specimen, the only case in which the optional
  // `specimen` is filled.
  if (specimen.slices.empty()) {
    FillSynthetic(specimen, pose, z, section);
  } else if (!FillFromSlice(specimen, pose, z, section, error)) {
    return false;
  }
  FillTruth(pose, section);
  return true;
}

// The specimen folder's slices, refused in one line unless there are at
// least N and the section side fits within them.
bool ReadSliceList(const DemoStackOptions &options, std::vector<std::string> *slices, char *error) {
  int width, height;
  if (!demopair::ListSlices(options.specimenFolder, slices, error) ||
      !demopair::SliceSize(*slices, &width, &height, error))
    return false;
  // Surplus slices are allowed: 10 sections from 12 slices use the first 10.
  if (static_cast<int>(slices->size()) < options.sections) {
    std::snprintf(error, 4096, "%d sections need %d slices; the specimen folder %.4000s holds %zu\n",
                  options.sections, options.sections, options.specimenFolder, slices->size());
  } else if (options.size > std::min(width, height)) {
    // Sections are square, so the shorter side of the slices decides.
    std::snprintf(error, 4096, "Sections of %d pixels do not fit within slices of %d x %d\n", options.size,
                  width, height);
  } else {
    return true;
  }
  return false;
}

}  // namespace

// The options are zeroed first, which leaves no missing sections and no specimen folder, and so
// asks for a generated specimen.
extern "C" void DemoStackDefaults(int sections, int size, unsigned long seed, DemoStackOptions *options) {
  *options = DemoStackOptions{};
  options->sections = sections;
  options->size = size;
  options->seed = seed;
  // A tenth of the side, within the quarter that Refused allows.
  options->maxOffset = 0.1 * size;
  options->maxRotation = 2.0;
  // Two sections' deformations differ by up to twice this: as much as a
  // demo pair's images.
  options->maxDisplacement = 0.5 * DEMO_PAIR_MAX_DISPLACEMENT;
  // -1 means no such section; 0 would select the first one.
  options->fold = options->noiseSection = -1;
}

// The stored options are a copy whose borrowed pointers are then cleared, since the missing list
// has been copied and the folder already listed. The caller may therefore release its arrays once
// this returns.
extern "C" int MakeDemoSpecimen(const DemoStackOptions *options, DemoSpecimen **specimen, char *error) {
  *specimen = nullptr;
  if (Refused(*options, error)) return 0;
  try {
    std::vector<std::string> slices;
    if (options->specimenFolder != nullptr && !ReadSliceList(*options, &slices, error)) return 0;
    const double reach = demopair::SectionReach(*options);
    *specimen = new DemoSpecimen{*options, std::vector<int>(options->missing, options->missing + options->missingCount),
                                 static_cast<int>(std::ceil(reach)), std::nullopt, std::move(slices)};
    // Asks the stored list, because the local one has been moved from.
    if ((*specimen)->slices.empty()) {
      RandomSource random(options->seed ^ kSpecimenSalt);
      (*specimen)->specimen.emplace(options->size, reach, options->sections, random);
    }
    (*specimen)->options.missing = nullptr;
    (*specimen)->options.missingCount = 0;
    (*specimen)->options.specimenFolder = nullptr;
  } catch (const std::bad_alloc &) {
    std::snprintf(error, 4096, "Out of memory for the specimen of a demo stack\n");
    return 0;
  }
  return 1;
}

extern "C" void FreeDemoSpecimen(DemoSpecimen *specimen) { delete specimen; }

// Overwrites `section` without freeing it, so buffers from an earlier call must be released with
// FreeDemoSection first.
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
  // Rounds up and adds one, so the last node lies at or beyond the image edge: 100 pixels give
  // (100 + 31) / 32 + 1 = 5 nodes, reaching from 0 to 128.
  section->truthWidth = section->truthHeight = (section->size + (1 << kTruthLevel) - 1) / (1 << kTruthLevel) + 1;
  try {
    if (DrawSection(*specimen, z, section, error)) return 1;
    FreeDemoSection(section);
    return 0;
  } catch (const std::bad_alloc &) {
    // Freeing clears only the buffers, so size is still there for the message.
    FreeDemoSection(section);
    std::snprintf(error, 4096, "Out of memory for a demo section of %d x %d pixels\n", section->size,
                  section->size);
    return 0;
  }
}

// Clearing the pointers makes a second call harmless, as free accepts null.
extern "C" void FreeDemoSection(DemoSection *section) {
  std::free(section->image);
  std::free(section->mask);
  std::free(section->truth);
  section->image = section->mask = nullptr;
  section->truth = nullptr;
}
