// section_pose.h -- where a demo stack section's pixels lie in the specimen: its deformation, fold, rotation and shift.
#ifndef PAIRREG_DEMOPAIR_SECTION_POSE_H
#define PAIRREG_DEMOPAIR_SECTION_POSE_H

#include <cstdint>

#include <pairreg/demostack.h>

#include "defects.h"
#include "deformation.h"
#include "random_source.h"

namespace demopair {

// The seed of one of section z's own streams: unrelated to the other
// sections' and to the specimen's, whatever the seed.
std::uint64_t SectionSeed(unsigned long seed, int z, std::uint64_t salt);

// How far any section's image reaches beyond the specimen plane's square,
// pixels: its shift, deformation, fold and rotation at their largest.
double SectionReach(const DemoStackOptions &options);

class SectionPose {
 public:
  // Draws section z's pose from its own streams; `folded` adds the demo
  // pair's fold.
  SectionPose(const DemoStackOptions &options, int z, bool folded);

  // The specimen position shown at the image's continuous position (x, y).
  void SpecimenPosition(double x, double y, double *sx, double *sy) const;

  const Defects &DefectsOf() const { return defects_; }
  double OffsetX() const { return offsetX_; }
  double OffsetY() const { return offsetY_; }
  double RotationDegrees() const { return rotation_ * 180.0 / M_PI; }

 private:
  double centre_;
  RandomSource poseStream_;
  Deformation deformation_;
  Defects defects_;
  double rotation_, cosine_, sine_;
  double offsetX_, offsetY_;
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SECTION_POSE_H
