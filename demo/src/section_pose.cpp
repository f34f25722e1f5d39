// section_pose.cpp -- draws a demo stack section's deformation, fold, rotation and shift, and maps its pixels into the specimen.
#include "section_pose.h"

#include <algorithm>
#include <cmath>

namespace demopair {

namespace {

constexpr std::uint64_t kPoseSalt = 0x9a5e'0000'0000'0001ull;
constexpr std::uint64_t kFoldSalt = 0x9a5e'0000'0000'0002ull;

std::uint64_t Mix(std::uint64_t h) {
  h += 0x9e3779b97f4a7c15ull;
  h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
  h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}

double Radians(double degrees) { return degrees * M_PI / 180.0; }

// The demo pair's fold, from the section's own stream.
Defects DrawFold(const DemoStackOptions &options, int z, bool folded) {
  RandomSource stream(SectionSeed(options.seed, z, kFoldSalt));
  return Defects(options.size, folded ? DEMO_DEFECT_FOLD : DEMO_DEFECTS_NONE, stream);
}

}  // namespace

std::uint64_t SectionSeed(unsigned long seed, int z, std::uint64_t salt) {
  return Mix(Mix(static_cast<std::uint64_t>(seed) ^ salt) + static_cast<std::uint64_t>(z));
}

double SectionReach(const DemoStackOptions &options) {
  const double size = options.size;
  const double foldShift = 0.5 * std::max(12.0, 0.03 * size);
  return options.maxOffset + options.maxDisplacement + foldShift +
         size / std::sqrt(2.0) * Radians(options.maxRotation) + 8.0;
}

// The deformation draws first from the pose's stream, so that the rotation
// and shift drawn after it leave it as a demo pair of that seed would draw it.
SectionPose::SectionPose(const DemoStackOptions &options, int z, bool folded)
    : centre_(0.5 * options.size),
      poseStream_(SectionSeed(options.seed, z, kPoseSalt)),
      deformation_(options.size, options.maxDisplacement, poseStream_),
      defects_(DrawFold(options, z, folded)) {
  rotation_ = Radians(poseStream_.Uniform(-options.maxRotation, options.maxRotation));
  cosine_ = std::cos(rotation_);
  sine_ = std::sin(rotation_);
  // Uniform over the disc of the largest shift.
  const double length = options.maxOffset * std::sqrt(poseStream_.Unit());
  const double direction = poseStream_.Uniform(0.0, 2.0 * M_PI);
  offsetX_ = length * std::cos(direction);
  offsetY_ = length * std::sin(direction);
}

void SectionPose::SpecimenPosition(double x, double y, double *sx, double *sy) const {
  double dx, dy;
  deformation_.Displacement(x, y, &dx, &dy);
  defects_.AddDisplacement(x, y, &dx, &dy);
  const double rx = x + dx - centre_, ry = y + dy - centre_;
  *sx = centre_ + cosine_ * rx - sine_ * ry + offsetX_;
  *sy = centre_ + sine_ * rx + cosine_ * ry + offsetY_;
}

}  // namespace demopair
