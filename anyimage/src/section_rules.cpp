// section_rules.cpp -- the refusals that need no pixel: a bad scale or range, a side too small or
// too large.
#include "section_rules.h"

#include <sstream>

#include "box_reducer.h"

namespace anyimage {
namespace {

// Turns unusable settings and sizes into one-line refusals that start with the name given, and
// returns an empty string when there is nothing to refuse. The checks look at numbers and at
// whether a pointer is null, never at a pixel, so callers can run them before they build a
// reducer.
std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

bool WithinSides(int side) {
  return side >= pairreg::kMinSectionSide && side <= pairreg::kMaxSectionSide;
}

}  // namespace

std::string CheckReadOptions(const std::string &path, const pairreg::ImageReadOptions &options) {
  if (options.scale < 0) {
    return path + ": --scale " + std::to_string(options.scale) + " must be 0 or more";
  }
  const pairreg::GrayRange &range = options.range;
  // Equal ends are refused as well: a range of 5 to 5 has no width to map. Without `given` the
  // ends are not looked at.
  if (range.given && !(range.low < range.high)) {
    std::ostringstream line;
    line << path << ": --range " << range.low << " " << range.high
         << " must have its low end below its high end";
    return line.str();
  }
  return "";
}

std::string CheckSectionSize(const std::string &path, int width, int height, int scale) {
  if (!WithinSides(width) || !WithinSides(height)) {
    return path + ": it is " + Size(width, height) + "; each side must be from " +
           std::to_string(pairreg::kMinSectionSide) + " to " +
           std::to_string(pairreg::kMaxSectionSide);
  }
  // A side can pass the first test and still be too small once reduced, so the lower limit is
  // applied again to the reduced sides.
  const int reducedWidth = ReducedSide(width, scale), reducedHeight = ReducedSide(height, scale);
  if (reducedWidth < pairreg::kMinSectionSide || reducedHeight < pairreg::kMinSectionSide) {
    return path + ": at --scale " + std::to_string(scale) + " it is " +
           Size(reducedWidth, reducedHeight) + "; each side must be at least " +
           std::to_string(pairreg::kMinSectionSide);
  }
  return "";
}

std::string CheckSamples(const std::string &name, const pairreg::GraySamples &samples) {
  if (samples.bits != 8 && samples.bits != 16)
    return name + ": samples of " + std::to_string(samples.bits) + " bits (8 or 16 are read)";
  // The sides are signed, so negative ones are refused along with zero.
  if (samples.data == nullptr || samples.width < 1 || samples.height < 1)
    return name + ": it is " + Size(samples.width, samples.height) + "; it must have pixels";
  return "";
}

}  // namespace anyimage
