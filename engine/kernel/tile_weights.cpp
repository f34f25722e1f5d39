// tile_weights.cpp -- per tile, the cheapest tile sums that give the weighted bits.
#include "tile_weights.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "similarity_math.h"

namespace pairreg {

namespace {

constexpr int kSide = simmath::kTileSide;
// Reference blocks smaller than tiles: a tile near a mask's edge then
// still finds all its texels usable more often.
constexpr int kReferenceBlock = 8;

// The kind of each side x side block of a plane of width x height weights.
template <typename Kind>
std::vector<Kind> BlockKinds(const float *plane, int width, int height, int side,
                             Kind allZero, Kind allOne, Kind mixed) {
  const int blocksX = (width + side - 1) / side, blocksY = (height + side - 1) / side;
  std::vector<Kind> kinds(static_cast<size_t>(blocksX) * blocksY);
  std::vector<unsigned char> seenZero(kinds.size(), 0), seenOne(kinds.size(), 0),
      seenOther(kinds.size(), 0);
  for (int y = 0; y < height; ++y) {
    const float *row = plane + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const size_t block = static_cast<size_t>(y / side) * blocksX + x / side;
      if (row[x] == 0.0f) {
        seenZero[block] = 1;
      } else if (row[x] == 1.0f) {
        seenOne[block] = 1;
      } else {
        seenOther[block] = 1;
      }
    }
  }
  for (size_t b = 0; b < kinds.size(); ++b) {
    const bool zero = seenZero[b] && !seenOne[b] && !seenOther[b];
    const bool one = seenOne[b] && !seenZero[b] && !seenOther[b];
    kinds[b] = zero ? allZero : (one ? allOne : mixed);
  }
  return kinds;
}

// The texel range [first, last] that linear fetches at map values in
// [low, high] can read on an axis of `size` texels, with a texel to spare
// on each side for the roundings of the map filter; false when the range
// is not finite.
bool TexelRange(float low, float high, float spacing, int size, int *first, int *last) {
  const float from = std::floor(low * spacing - 0.5f) - 1.0f;
  const float to = std::floor(high * spacing - 0.5f) + 2.0f;
  if (!std::isfinite(from) || !std::isfinite(to)) return false;
  *first = static_cast<int>(std::min(std::max(from, 0.0f), static_cast<float>(size - 1)));
  *last = static_cast<int>(std::min(std::max(to, 0.0f), static_cast<float>(size - 1)));
  return true;
}

}  // namespace

void TileWeights::Bind(const EvalLevel &level, const LevelTables &tables) {
  level_ = level;
  tables_ = &tables;
  masked_ = level.imageWeight != nullptr || level.referenceWeight != nullptr;
  moving_.assign(static_cast<size_t>(level.tilesX) * level.tilesY, kAllOne);
  refAllOne_.clear();
  if (level.imageWeight != nullptr) {
    moving_ = BlockKinds(level.imageWeight, level.width, level.height, kSide, kAllZero,
                         kAllOne, kMixed);
  }
  if (level.referenceWeight != nullptr) {
    blocksX_ = (level.refWidth + kReferenceBlock - 1) / kReferenceBlock;
    blocksY_ = (level.refHeight + kReferenceBlock - 1) / kReferenceBlock;
    refAllOne_ = BlockKinds<unsigned char>(level.referenceWeight, level.refWidth,
                                           level.refHeight, kReferenceBlock, 0, 1, 0);
  }
}

bool TileWeights::ReferenceAllOne(int x0, int y0, const float *mapX, const float *mapY) const {
  if (refAllOne_.empty()) return true;
  // Every mapped point of the tile lies between the map nodes its pixels
  // interpolate.
  const LevelTables &t = *tables_;
  const int i0 = t.colI0[x0], i1 = t.colI1[x0 + kSide - 1];
  const int j0 = t.rowJ0[y0], j1 = t.rowJ1[y0 + kSide - 1];
  float lowX = mapX[j0 * level_.nodesX + i0], highX = lowX;
  float lowY = mapY[j0 * level_.nodesX + i0], highY = lowY;
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      const float x = mapX[j * level_.nodesX + i], y = mapY[j * level_.nodesX + i];
      if (std::isnan(x) || std::isnan(y)) return false;
      lowX = std::min(lowX, x), highX = std::max(highX, x);
      lowY = std::min(lowY, y), highY = std::max(highY, y);
    }
  }
  int firstX, lastX, firstY, lastY;
  if (!TexelRange(lowX, highX, level_.spacing, level_.refWidth, &firstX, &lastX) ||
      !TexelRange(lowY, highY, level_.spacing, level_.refHeight, &firstY, &lastY)) {
    return false;
  }
  for (int by = firstY / kReferenceBlock; by <= lastY / kReferenceBlock; ++by) {
    for (int bx = firstX / kReferenceBlock; bx <= lastX / kReferenceBlock; ++bx) {
      if (!refAllOne_[static_cast<size_t>(by) * blocksX_ + bx]) return false;
    }
  }
  return true;
}

TileWork TileWeights::WorkFor(int b, const float *mapX, const float *mapY) const {
  TileWork work = {false, false, false};
  if (!masked_) return work;
  work.none = moving_[b] == kAllZero;
  work.movingWeights = moving_[b] == kMixed;
  if (!work.none) {
    const int x0 = (b % level_.tilesX) * kSide, y0 = (b / level_.tilesX) * kSide;
    work.referenceWeights = !ReferenceAllOne(x0, y0, mapX, mapY);
  }
  return work;
}

}  // namespace pairreg
