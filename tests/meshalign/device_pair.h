// device_pair.h -- a generated pair for the device aligner's tests, and one run of an aligner on it.
#ifndef PAIRREG_TESTS_MESHALIGN_DEVICE_PAIR_H
#define PAIRREG_TESTS_MESHALIGN_DEVICE_PAIR_H

#include <pairreg/demopair.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "../engine/search_fixtures.h"

namespace pairreg_test {

// A demo pair of `size` pixels with its identity initial map.
struct DevicePair {
  explicit DevicePair(int size, unsigned long seed = 3) {
    char error[4096];
    if (!MakeDemoPair(size, seed, 0.2 * size > 20.0 ? 20.0 : 0.2 * size, &pair, error))
      throw std::runtime_error(error);
    MapElement *nodes = DemoIdentityMap(size, &mapLevel, &mapWidth, &mapHeight);
    initialMap.assign(nodes, nodes + mapWidth * mapHeight);
    std::free(nodes);
  }
  ~DevicePair() { FreeDemoPair(&pair); }
  DevicePair(const DevicePair &) = delete;
  DevicePair &operator=(const DevicePair &) = delete;

  DemoPair pair{};
  int mapLevel = 0, mapWidth = 0, mapHeight = 0;
  std::vector<MapElement> initialMap;
};

using AlignerEntry = float (*)(int, int, const unsigned char *, const unsigned char *, int, int,
                               const unsigned char *, const unsigned char *, int, int, int, int,
                               int, const MapElement *, MapUpdateCallback, void *);

struct AlignerRun {
  float result = 0.0f;
  std::vector<ReportedMap> levels;
};

// Runs `aligner` on the pair from drand48 state `seed`.
inline AlignerRun Align(AlignerEntry aligner, const DevicePair &p, long seed) {
  AlignerRun run;
  srand48(seed);
  const int s = p.pair.size;
  run.result = aligner(s, s, p.pair.image, nullptr, s, s, p.pair.reference, nullptr, p.mapLevel,
                       p.mapWidth, p.mapHeight, 0, 0, p.initialMap.data(), RecordMap, &run.levels);
  return run;
}

// True when both runs handed over the same maps, bit for bit, and returned
// the same result.
inline ::testing::AssertionResult SameRuns(const AlignerRun &a, const AlignerRun &b) {
  if (std::memcmp(&a.result, &b.result, sizeof a.result) != 0)
    return ::testing::AssertionFailure() << "results " << a.result << " and " << b.result;
  if (a.levels.size() != b.levels.size())
    return ::testing::AssertionFailure() << a.levels.size() << " and " << b.levels.size() << " levels";
  for (size_t i = 0; i < a.levels.size(); ++i) {
    const ReportedMap &x = a.levels[i], &y = b.levels[i];
    if (x.level != y.level || x.width != y.width || x.height != y.height ||
        x.offsetX != y.offsetX || x.offsetY != y.offsetY || x.nodes.size() != y.nodes.size() ||
        std::memcmp(x.nodes.data(), y.nodes.data(), x.nodes.size() * sizeof(MapElement)) != 0)
      return ::testing::AssertionFailure() << "the maps of level " << x.level << " differ";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_MESHALIGN_DEVICE_PAIR_H
