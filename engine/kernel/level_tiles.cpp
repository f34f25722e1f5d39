// level_tiles.cpp -- binding a level for the tile functions and running them tile by tile.
#include "level_tiles.h"

#include <algorithm>
#include <cstddef>

namespace pairreg {

namespace {

// Tasks per computing thread: enough to even out uneven tiles and a late
// worker, few enough that claiming costs nothing.
constexpr int kTasksPerThread = 8;

// Below this many tiles (a one-cell mesh's, about 15 us of work) waking a
// worker costs more than it saves: the waiting thread computes them alone.
// A worker still looking for the next job is there within a microsecond or
// two, so that a one-cell level's four tiles are already worth sharing.
constexpr int kTilesWorthAWorker = 4;

}  // namespace

TileTasks SplitTiles(int tiles, int threads) {
  const int wanted = threads * kTasksPerThread;
  TileTasks split;
  split.tilesPerTask = std::max(1, (tiles + wanted - 1) / wanted);
  split.tasks = (tiles + split.tilesPerTask - 1) / split.tilesPerTask;
  split.worthWorkers = tiles >= kTilesWorthAWorker;
  return split;
}

void LevelTiles::Bind(const EvalLevel &level, int slots) {
  level_ = level;
  BuildLevelTables(level, &tables_);
  const size_t nodes = static_cast<size_t>(level.nodesX) * level.nodesY;
  mapX_.assign(nodes, 0.0f);
  mapY_.assign(nodes, 0.0f);
  inputs_ = MakeTileInputs(level, tables_, mapX_.data(), mapY_.data());
  weights_.Bind(level, tables_);
  // A cache line of padding keeps the slots' scratch apart.
  scratchStride_ = TileScratchFloats(tables_) + 16;
  scratch_.assign(static_cast<size_t>(scratchStride_) * slots, 0.0f);
}

void LevelTiles::SetMap(const MeshNode *map) {
  for (size_t i = 0; i < mapX_.size(); ++i) {
    mapX_[i] = map[i].x;
    mapY_[i] = map[i].y;
  }
}

void LevelTiles::Compute(TileSumsFunction tileSums, int b, int slot,
                         float *out) {
  const TileWork work = weights_.WorkFor(b, mapX_.data(), mapY_.data());
  if (work.none) {
    for (int k = 0; k < kTileSums; ++k) out[k] = 0.0f;
    return;
  }
  // A weight of 1 everywhere changes no bit: the planes that are all 1
  // for this tile are left out.
  TileInputs in = inputs_;
  if (!work.movingWeights) in.imageWeight = nullptr;
  if (!work.referenceWeights) in.leastReferenceWeight = nullptr;
  const TileScratch scratch = TileScratchAt(
      scratch_.data() + static_cast<size_t>(slot) * scratchStride_, tables_);
  tileSums(in, b % level_.tilesX, b / level_.tilesX, scratch, out);
}

void LevelTiles::ComputeAll(TileSumsFunction tileSums, float *sums) {
  for (int b = 0; b < Tiles(); ++b) {
    Compute(tileSums, b, 0, sums + kTileSums * static_cast<size_t>(b));
  }
}

}  // namespace pairreg
