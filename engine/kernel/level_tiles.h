// level_tiles.h -- one bound level ready for the tile functions: its taps, the trial map's planes and per-thread scratch.
//
// Bind sizes every buffer once per level; SetMap and Compute allocate
// nothing. Compute may run concurrently for different tiles as long as
// each thread uses its own slot and SetMap is not running.
#ifndef PAIRREG_HOSTALIGN_LEVEL_TILES_H
#define PAIRREG_HOSTALIGN_LEVEL_TILES_H

#include <vector>

#include "similarity_evaluator.h"
#include "tile_sums.h"
#include "tile_weights.h"

namespace pairreg {

// How a level's tiles go to `threads` threads: tasks of a few tiles, and
// whether there are enough tiles for waking workers to pay.
struct TileTasks {
  int tilesPerTask;
  int tasks;
  bool worthWorkers;
};
TileTasks SplitTiles(int tiles, int threads);

class LevelTiles {
 public:
  // Binds `level` (its image pointers stay borrowed) for `slots` threads.
  void Bind(const EvalLevel &level, int slots);

  // Copies the trial map, nodesX * nodesY nodes, into the component planes.
  void SetMap(const MeshNode *map);

  int Tiles() const { return level_.tilesX * level_.tilesY; }

  // Tile b's (b = by * tilesX + bx) six sums into out[0..5], on `slot`'s
  // scratch, by the cheapest work that gives the same bits (TileWeights).
  void Compute(TileSumsFunction tileSums, int b, int slot, float *out);

  // Every tile on the calling thread (slot 0), 6 * Tiles() sums.
  void ComputeAll(TileSumsFunction tileSums, float *sums);

 private:
  EvalLevel level_{};
  LevelTables tables_;
  std::vector<float> mapX_, mapY_;
  TileInputs inputs_{};
  TileWeights weights_;
  std::vector<float> scratch_;
  int scratchStride_ = 0;
};

}  // namespace pairreg

#endif  // PAIRREG_HOSTALIGN_LEVEL_TILES_H
