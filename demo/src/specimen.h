// specimen.h -- the demo stack's 3-D specimen: bodies along z and 3-D texture, and its cross-section at one z.
#ifndef PAIRREG_DEMOPAIR_SPECIMEN_H
#define PAIRREG_DEMOPAIR_SPECIMEN_H

#include <cstdint>
#include <vector>

#include "random_source.h"
#include "scene.h"

namespace demopair {

// A cell body: its outline at z is a demo scene cell whose centre drifts,
// whose harmonics turn and whose radius follows an ellipsoid's profile
// between z0 - halfHeight and z0 + halfHeight. Positions in specimen pixels.
struct CellBody {
  double cx, cy, driftX, driftY;  // centre at z0, pixels per section
  double z0, halfHeight, radius;
  double wobble[3], phase[3], turn[3];  // turn: radians per section
  double interior;
};

// A vesicle: a sphere whose cross-section shrinks to nothing halfHeight
// sections from its centre.
struct VesicleBody {
  double cx, cy, z0, halfHeight, radius;
  bool ring;
};

class Specimen {
 public:
  // Bodies over the square [-reach, size + reach]^2 of the specimen plane,
  // at a density that shows each section as many as a demo scene of that
  // area has, for sections 0 .. sections - 1.
  Specimen(int size, double reach, int sections, RandomSource &random);

  // The cross-section at `z` over [-margin, size + margin)^2 (margin at
  // most the reach), its grain drawn from `grain`. Throws std::bad_alloc.
  SceneRaster CrossSection(int z, int margin, RandomSource &grain) const;

 private:
  void AddTexture3D(SceneRaster &scene, int z, double spacing, double zSpacing,
                    double amplitude, std::uint64_t salt) const;

  int size_;
  std::uint64_t textureSeed_;
  std::vector<CellBody> cells_;
  std::vector<VesicleBody> vesicles_;
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SPECIMEN_H
