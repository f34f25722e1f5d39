// level_state.h -- the host buffers and running totals of the search at one map level.
#ifndef PAIRREG_ENGINE_LEVEL_STATE_H
#define PAIRREG_ENGINE_LEVEL_STATE_H

#include <cstddef>

#include "correlation.h"
#include "level_constants.h"
#include "similarity_evaluator.h"

namespace pairreg {

// Maps hold (w + 1) x (h + 1) nodes, node (x, y) at y * (w + 1) + x; cell
// (cx, cy) is c = cy * w + cx with its statistics at 6c, its rest lengths
// at 4c. Everything but curMap is owned here, from PrepareLevel to
// ReleaseLevel; the sweeps allocate nothing.
struct LevelState {
  int w = 0, h = 0;            // cells per side
  int tilesX = 0, tilesY = 0;  // 32 x 32 pixel tiles of the image level
  LevelConstants constants = {};

  MeshNode *curMap = nullptr;   // accepted nodes: the caller's node map
  MeshNode *propMap = nullptr;  // trial map of the running sweep
  MeshNode *nextMap = nullptr;  // proposals drawn for the next sweep
  float *restLength = nullptr;
  float *curStats = nullptr;
  float *propStats = nullptr;
  float *curSpring = nullptr;
  float *propSpring = nullptr;
  float *tileSums = nullptr;    // six per tile, filled by the evaluator

  double totals[kTotalCount] = {};  // over all cells of the accepted state
  double correlation = 0.0;         // global correlation of `totals`
  double curEnergy = 0.0;           // energy of `totals`
};

// Allocates the level's buffers for a w x h mesh over an image level of
// imageWidth x imageHeight pixels, takes the rest lengths from `curMap`
// and computes the level's constants. `curMap` stays the caller's.
void PrepareLevel(LevelState *state, MeshNode *curMap, int mapLevel, int w,
                  int h, int imageWidth, int imageHeight,
                  float sweepFactor = kSweepFactor);

// Frees what PrepareLevel allocated; curMap is left alone.
void ReleaseLevel(LevelState *state);

// Node count and cell count of the level.
std::size_t LevelNodeCount(const LevelState &state);
std::size_t LevelCellCount(const LevelState &state);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_LEVEL_STATE_H
