// tile_weights.h -- which tiles of a masked level need the weighted sums, which none at all, and which the plain ones.
//
// Under masks most tiles lie wholly in usable pixels and read only usable
// reference texels: their weights are all 1, and the plain tile sums give
// the weighted ones' bits (1 x 1 x validity is the validity) at the plain
// cost. Tiles of padding (moving weights all 0) give six zeros without
// work. Only the tiles along a mask's edges pay for the weights.
#ifndef PAIRREG_HOSTALIGN_TILE_WEIGHTS_H
#define PAIRREG_HOSTALIGN_TILE_WEIGHTS_H

#include <vector>

#include "similarity_evaluator.h"
#include "tile_sums.h"

namespace pairreg {

// What a tile's sums need: nothing at all (its moving weights are all 0),
// or the tile sums with or without each weight plane.
struct TileWork {
  bool none;
  bool movingWeights;
  bool referenceWeights;
};

class TileWeights {
 public:
  // Classifies `level`'s tiles by their moving weights and its reference
  // texels by blocks; `tables` must be the level's.
  void Bind(const EvalLevel &level, const LevelTables &tables);

  // How tile b is summed under the trial map planes (nodesX per row): its
  // moving weights are left out when they are all 1, the reference's when
  // every texel its mapped points can read weighs 1.
  TileWork WorkFor(int b, const float *mapX, const float *mapY) const;

 private:
  enum MovingKind : unsigned char { kAllZero, kAllOne, kMixed };
  bool ReferenceAllOne(int x0, int y0, const float *mapX, const float *mapY) const;

  EvalLevel level_{};
  const LevelTables *tables_ = nullptr;
  bool masked_ = false;
  std::vector<MovingKind> moving_;        // per tile; all kAllOne without moving weights
  std::vector<unsigned char> refAllOne_;  // per reference block; empty: all one
  int blocksX_ = 0, blocksY_ = 0;
};

}  // namespace pairreg

#endif  // PAIRREG_HOSTALIGN_TILE_WEIGHTS_H
