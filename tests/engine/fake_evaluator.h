// fake_evaluator.h -- a cheap stand-in for the similarity evaluator, so tests exercise the search alone.
//
// Each tile's sums describe 1024 values whose correlation falls off with
// the distance between the trial map at the tile's centre and a target map
// (the identity shifted by a fixed amount, in map units):
// n = 1024, sumA = sumB = 0, sumAA = sumBB = 1024, sumAB = 1024 r with
// r = exp(-4 d^2). The global correlation is then the mean of r, so the
// search gains by moving the nodes towards the shift.
#ifndef PAIRREG_TESTS_ENGINE_FAKE_EVALUATOR_H
#define PAIRREG_TESTS_ENGINE_FAKE_EVALUATOR_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "similarity_evaluator.h"

namespace pairreg_test {

using pairreg::EvalLevel;
using pairreg::MeshNode;

// The drand48 state, read without disturbing the sequence.
struct RandomState {
  unsigned short words[3];
  bool operator==(const RandomState &other) const {
    return std::memcmp(words, other.words, sizeof words) == 0;
  }
  bool operator!=(const RandomState &other) const { return !(*this == other); }
};

inline RandomState PeekRandomState() {
  unsigned short probe[3] = {0, 0, 0};
  RandomState state;
  std::memcpy(state.words, seed48(probe), sizeof state.words);
  seed48(state.words);
  return state;
}

class FakeEvaluator final : public pairreg::SimilarityEvaluator {
 public:
  FakeEvaluator(float shiftX = 0.0f, float shiftY = 0.0f)
      : shiftX_(shiftX), shiftY_(shiftY) {}

  void BeginCall() override { ++beginCalls; }
  void EndCall() override { ++endCalls; }

  void BeginLevel(const EvalLevel &level) override {
    level_ = level;
    levels.push_back(level);
    sums_.assign(static_cast<size_t>(level.tilesX) * level.tilesY * 6, 0.0f);
    sweepsOfLevel.push_back(0);
    firstMaps.emplace_back();
    ++openLevels;
  }
  void EndLevel() override { --openLevels; }

  void Start(const MeshNode *trialMap, int sweep) override {
    sweepsOfLevel.back() = sweep + 1;
    if (sweep < recordSweeps) {
      firstMaps.back().emplace_back(trialMap, trialMap + level_.nodesX * level_.nodesY);
    }
    randomAtStart.push_back(PeekRandomState());
    for (int by = 0; by < level_.tilesY; ++by) {
      for (int bx = 0; bx < level_.tilesX; ++bx) {
        float *tile = &sums_[6 * (static_cast<size_t>(by) * level_.tilesX + bx)];
        const float r = TileCorrelation(trialMap, bx, by);
        tile[0] = 1024.0f;
        tile[1] = 0.0f;
        tile[2] = 1024.0f;
        tile[3] = 0.0f;
        tile[4] = 1024.0f;
        tile[5] = 1024.0f * r;
      }
    }
  }

  void Wait(float *tileSums) override {
    randomAtWait.push_back(PeekRandomState());
    std::memcpy(tileSums, sums_.data(), sums_.size() * sizeof(float));
  }

  int beginCalls = 0, endCalls = 0, openLevels = 0;
  int recordSweeps = 0;  // trial maps kept per level, from sweep 0
  std::vector<EvalLevel> levels;
  std::vector<int> sweepsOfLevel;
  std::vector<std::vector<std::vector<MeshNode>>> firstMaps;
  std::vector<RandomState> randomAtStart, randomAtWait;

 private:
  // The map at the tile's centre, a quarter of a cell in from its corners.
  float TileCorrelation(const MeshNode *map, int bx, int by) const {
    const int cx = bx / 2, cy = by / 2;
    const float tx = (bx & 1) ? 0.75f : 0.25f;
    const float ty = (by & 1) ? 0.75f : 0.25f;
    const int row = level_.nodesX;
    const MeshNode &a00 = map[cy * row + cx], &a10 = map[cy * row + cx + 1];
    const MeshNode &a01 = map[(cy + 1) * row + cx], &a11 = map[(cy + 1) * row + cx + 1];
    const float mx = (1 - tx) * (1 - ty) * a00.x + tx * (1 - ty) * a10.x +
                     (1 - tx) * ty * a01.x + tx * ty * a11.x;
    const float my = (1 - tx) * (1 - ty) * a00.y + tx * (1 - ty) * a10.y +
                     (1 - tx) * ty * a01.y + tx * ty * a11.y;
    const float dx = mx - (cx + tx + shiftX_);
    const float dy = my - (cy + ty + shiftY_);
    return std::exp(-4.0f * (dx * dx + dy * dy));
  }

  float shiftX_, shiftY_;
  EvalLevel level_ = {};
  std::vector<float> sums_;
};

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_ENGINE_FAKE_EVALUATOR_H
