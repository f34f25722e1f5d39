// shrunk_map.h -- a map grid restated for a moving image and a reference both shrunk by one factor.
#ifndef PAIRREG_SHRUNK_MAP_H
#define PAIRREG_SHRUNK_MAP_H

#include <pairreg/warp.h>

#include <vector>

namespace pictures {

// The map that sends the moving image shrunk by `factor` (shrunkWidth x
// shrunkHeight pixels) to the reference shrunk by the same factor, so that
// a shrunk panel can be warped without a full-size plane. Its nodes cover
// the shrunk image from (0, 0) about as densely as the original's, but at
// least a shrunk pixel apart: finer detail would not show in the picture.
class ShrunkMap {
 public:
  ShrunkMap(const MapGrid &map, int factor, int shrunkWidth, int shrunkHeight);

  MapGrid Grid() const { return {nodes_.data(), level_, width_, height_, 0, 0}; }

 private:
  int level_, width_, height_;
  std::vector<MapElement> nodes_;
};

}  // namespace pictures

#endif  // PAIRREG_SHRUNK_MAP_H
