// node_proposals.cpp -- draws each node's candidate moves and tests them against its neighbours.
#include "node_proposals.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "search_settings.h"

namespace pairreg {
namespace {

constexpr double kPi = 3.14159265358979323846;

// True when the candidate lies closer to node (x, y) of `map` than
// limit2 allows (squared distance, in float).
bool TooClose(const MeshNode *map, int w, int x, int y, MeshNode candidate,
              float limit2) {
  // Rows hold w + 1 nodes, one more than the cells in a row.
  const MeshNode &neighbour = map[static_cast<std::size_t>(y) * (w + 1) + x];
  const float dx = candidate.x - neighbour.x;
  const float dy = candidate.y - neighbour.y;
  // Strictly less, so a candidate exactly at the limit passes: a side neighbour 0.5 away gives
  // 0.25 < 0.25, which is false.
  return dx * dx + dy * dy < limit2;
}

// One candidate from two draws, in this order: step length, then angle.
MeshNode DrawCandidate(MeshNode from, const LevelConstants &constants) {
  // Separate statements fix the order of the two draws; swapping them would change every map drawn
  // from a given drand48 state.
  const float u = static_cast<float>(drand48());
  const float step = std::exp(u * constants.logStepRange + constants.logStepMin);
  const float theta = static_cast<float>(drand48() * 2 * kPi);
  MeshNode candidate;
  candidate.x = std::cos(theta) * step + from.x;
  candidate.y = std::sin(theta) * step + from.y;
  return candidate;
}

}  // namespace

bool CandidateKeepsDistance(const MeshNode *map, int w, int h, int x, int y,
                            MeshNode candidate) {
  // w and h count cells, so nodes run from 0 to w and 0 to h, and x < w or y < h means a neighbour
  // exists on that side. Corner (0, 0) is tested against three neighbours, an inner node against
  // eight.
  if (x > 0) {
    if (y > 0 && TooClose(map, w, x - 1, y - 1, candidate, kDiagonalDistance2)) return false;
    if (y < h && TooClose(map, w, x - 1, y + 1, candidate, kDiagonalDistance2)) return false;
    if (TooClose(map, w, x - 1, y, candidate, kSideDistance2)) return false;
  }
  if (x < w) {
    if (y > 0 && TooClose(map, w, x + 1, y - 1, candidate, kDiagonalDistance2)) return false;
    if (y < h && TooClose(map, w, x + 1, y + 1, candidate, kDiagonalDistance2)) return false;
    if (TooClose(map, w, x + 1, y, candidate, kSideDistance2)) return false;
  }
  if (y > 0 && TooClose(map, w, x, y - 1, candidate, kSideDistance2)) return false;
  if (y < h && TooClose(map, w, x, y + 1, candidate, kSideDistance2)) return false;
  return true;
}

void DrawProposals(const MeshNode *curMap, MeshNode *nextMap, int w, int h,
                   int px, int py, const LevelConstants &constants) {
  const std::size_t nodes = (static_cast<std::size_t>(w) + 1) * (h + 1);
  std::memcpy(nextMap, curMap, nodes * sizeof(MeshNode));
  // Steps of two keep all eight neighbours of a drawn node outside its class. They still stand at
  // their curMap positions in nextMap, so moves made earlier in this loop cannot affect the test.
  for (int y = py; y < h + 1; y += 2) {
    for (int x = px; x < w + 1; x += 2) {
      MeshNode &node = nextMap[static_cast<std::size_t>(y) * (w + 1) + x];
      for (int trial = 0; trial < kTrialsPerNode; ++trial) {
        // `node` changes only on success, so each trial starts from the accepted position. A
        // rejected trial still uses up two draws, which shifts the sequence for later nodes.
        const MeshNode candidate = DrawCandidate(node, constants);
        if (CandidateKeepsDistance(nextMap, w, h, x, y, candidate)) {
          node = candidate;
          break;
        }
      }
    }
  }
}

}  // namespace pairreg
