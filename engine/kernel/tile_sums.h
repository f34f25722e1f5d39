// tile_sums.h -- one 32 x 32 tile's six similarity sums on the host, in the device kernel's exact order.
//
// A level's linear-filter taps of the map depend only on a pixel's column
// (for x) and row (for y), so they are computed once per level
// (LevelTables). Per tile the map rows it touches are first filtered
// along x for the tile's 32 columns (the row pass of the separable filter,
// shared by all pixel rows), then every pixel finishes the map fetch along
// y, reads its image value, fetches the reference and is weighted. The
// per-thread sums and the block reduction follow similarity_math.h, so the
// result equals the device kernel's bit for bit.
//
// Two implementations give the same bits: a portable one and one with AVX2
// and FMA instructions (eight threads of a block row per vector), used only
// when the CPU has them.
#ifndef PAIRREG_HOSTALIGN_TILE_SUMS_H
#define PAIRREG_HOSTALIGN_TILE_SUMS_H

#include <vector>

#include "similarity_evaluator.h"

namespace pairreg {

// Per-level map taps: for pixel column x the map's columns colI0[x],
// colI1[x] and the weight colAlpha[x] of colI1; likewise per pixel row.
struct LevelTables {
  std::vector<int> colI0, colI1, rowJ0, rowJ1;
  std::vector<float> colAlpha, rowBeta;
  int mapRowsPerTile = 0;  // most map rows one tile's pixel rows touch
  // With a reference weight plane, what one reference fetch may weigh:
  // entry (j + 1) * (refWidth + 1) + (i + 1) is the least weight of the
  // texels a linear fetch with floor (i, j) reads, i from -1 to
  // refWidth - 1, j likewise; a floor of refWidth reads what refWidth - 1
  // reads. Empty without the plane.
  std::vector<float> leastReferenceWeight;
};

// The entry of LevelTables::leastReferenceWeight for floors (i, j).
inline int LeastWeightAt(int i, int j, int refWidth, int refHeight) {
  const int column = i < -1 ? -1 : (i > refWidth - 1 ? refWidth - 1 : i);
  const int row = j < -1 ? -1 : (j > refHeight - 1 ? refHeight - 1 : j);
  return (row + 1) * (refWidth + 1) + column + 1;
}

// Fills `tables` for `level` (sizes as EvalLevel states them).
void BuildLevelTables(const EvalLevel &level, LevelTables *tables);

// Everything a tile reads; all pointers are borrowed.
struct TileInputs {
  const float *mapX, *mapY;  // trial map, one plane per component, nodesX per row
  int nodesX;
  const float *image;  // width x (tilesY * 32)
  int width;
  const float *reference;
  int refWidth, refHeight;
  const int *colI0, *colI1, *rowJ0, *rowJ1;
  const float *colAlpha, *rowBeta;
  float spacing, limitX, limitY;
  // Null, or how much each pixel may count: a pixel's weight is then its
  // validity times its own weight times the least weight of the reference
  // texels it reads.
  const float *imageWeight;           // EvalLevel's, width x (tilesY * 32)
  const float *leastReferenceWeight;  // LevelTables' own
};

TileInputs MakeTileInputs(const EvalLevel &level, const LevelTables &tables,
                          const float *mapX, const float *mapY);

// Work space of one thread: the block's shared array and the row pass.
struct TileScratch {
  float *sdata;  // simmath::kSharedFloats
  float *rowX;   // mapRowsPerTile * 32
  float *rowY;   // mapRowsPerTile * 32
};

// Floats of scratch one thread needs for a level with these tables.
int TileScratchFloats(const LevelTables &tables);
// Carves a TileScratch out of `floats` (TileScratchFloats of them).
TileScratch TileScratchAt(float *floats, const LevelTables &tables);

// Computes tile (bx, by)'s six sums into out[0..5] (kSumN .. kSumAB).
using TileSumsFunction = void (*)(const TileInputs &in, int bx, int by,
                                  const TileScratch &scratch, float *out);

void TileSumsPortable(const TileInputs &in, int bx, int by,
                      const TileScratch &scratch, float *out);
// Needs a CPU with AVX2 and FMA (see HasAvx2Fma).
void TileSumsAvx2(const TileInputs &in, int bx, int by,
                  const TileScratch &scratch, float *out);

bool HasAvx2Fma();
// TileSumsAvx2 where the CPU has it, else TileSumsPortable.
TileSumsFunction FastestTileSums();

}  // namespace pairreg

#endif  // PAIRREG_HOSTALIGN_TILE_SUMS_H
