// initial_maps.cpp -- the composed placements sampled on a's node grid and written only where they changed.
#include "initial_maps.h"

#include <pairreg/refine.h>
#include <pairreg/warp.h>

#include <cstring>

#include "failure_reason.h"
#include "map_file.h"

namespace {

// Turns two sections' placements into the map a pair registration starts from: a's placement
// followed by the inverse of b's, sampled on a's node grid. WriteInitialMaps walks pairs and
// batchPairs by one shared index, so both lists must keep the same order and length. It stops at
// the first failed write and leaves the maps already written in place.
constexpr int kInitialLevel = 5;

bool AlreadyThere(const std::string &path, const std::vector<MapElement> &nodes, int width,
                  int height) {
  FinestMap held;
  if (!ReadMapFile(path, &held).empty()) return false;
  // The shape is compared before the bytes, so memcmp covers two grids of equal size; equality is
  // bitwise, and a node differing in its last bit makes the file be written again.
  return held.level == kInitialLevel && held.width == width && held.height == height &&
         held.offsetX == 0 && held.offsetY == 0 &&
         std::memcmp(held.nodes.data(), nodes.data(), nodes.size() * sizeof(MapElement)) == 0;
}

}  // namespace

std::vector<MapElement> InitialMapOf(const StackSectionFile &a, const StackAffine &placedA,
                                     const StackAffine &placedB, int *width, int *height) {
  return AffineMapNodes(Compose(Inverse(placedB), placedA), a.width, a.height, kInitialLevel,
                        width, height);
}

std::string WriteInitialMaps(const std::vector<StackSectionFile> &sections,
                             const std::vector<NeighbourPair> &pairs,
                             const std::vector<BatchPair> &batchPairs,
                             const CoarsePlacements &placements, const std::string &ownDir) {
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const BatchPair &batch = batchPairs[p];
    // The extra character takes in the slash, so with ownDir "maps/init" a path under "maps/init2"
    // does not match and is left alone.
    if (batch.initialMapPath.compare(0, ownDir.size() + 1, ownDir + "/") != 0) continue;
    const StackSectionFile &a = sections[pairs[p].a];
    int width, height;
    const std::vector<MapElement> nodes = InitialMapOf(
        a, placements.placement[pairs[p].a], placements.placement[pairs[p].b], &width, &height);
    if (AlreadyThere(batch.initialMapPath, nodes, width, height)) continue;
    const MapGrid grid{nodes.data(), kInitialLevel, width, height, 0, 0};
    char error[4096];
    if (!WriteMapWhole(batch.initialMapPath.c_str(), &grid, batch.image.c_str(),
                       batch.reference.c_str(), error))
      return OneLine(error);
  }
  return "";
}
