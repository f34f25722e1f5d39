// level_tables.cpp -- a level's per-column and per-row map taps, the tile inputs and the scratch layout.
#include <algorithm>

#include "similarity_math.h"
#include "tile_sums.h"

namespace pairreg {

namespace {

// A tap along one axis depends only on the pixel's index on that axis, so one entry per column and
// one per row serve the whole level.
void BuildAxisTaps(int pixels, int nodes, float spacing, std::vector<int> *i0,
                   std::vector<int> *i1, std::vector<float> *weight) {
  i0->resize(pixels);
  i1->resize(pixels);
  weight->resize(pixels);
  for (int p = 0; p < pixels; ++p) {
    const simmath::LinearTap tap = simmath::LinearTapAt(
        simmath::NodeCoordinate(static_cast<unsigned>(p), spacing), nodes);
    (*i0)[p] = tap.i0;
    (*i1)[p] = tap.i1;
    (*weight)[p] = tap.weight;
  }
}

// LevelTables::leastReferenceWeight of `level`'s reference weight plane.
void BuildLeastReferenceWeight(const EvalLevel &level, std::vector<float> *least) {
  const int width = level.refWidth, height = level.refHeight;
  const simmath::TexelPlane plane = {level.referenceWeight, 1, width, height};
  // Tap bases from -1 to size - 1 give one entry more than there are texels per axis: width 4 has
  // bases -1 to 3, five entries. At -1 both taps clamp to texel 0, at 3 both to texel 3.
  least->resize(static_cast<size_t>(width + 1) * (height + 1));
  for (int j = -1; j < height; ++j) {
    // The weight of 0 is a filler, since LeastOfTaps looks at the four texels and ignores the
    // filter weights.
    const simmath::LinearTap ty = {simmath::ClampIndex(j, height),
                                   simmath::ClampIndex(j + 1, height), 0.0f, j};
    for (int i = -1; i < width; ++i) {
      const simmath::LinearTap tx = {simmath::ClampIndex(i, width),
                                     simmath::ClampIndex(i + 1, width), 0.0f, i};
      (*least)[LeastWeightAt(i, j, width, height)] = simmath::LeastOfTaps(plane, tx, ty);
    }
  }
}

}  // namespace

void BuildLevelTables(const EvalLevel &level, LevelTables *tables) {
  const int columns = level.tilesX * simmath::kTileSide;
  const int rows = level.tilesY * simmath::kTileSide;
  BuildAxisTaps(columns, level.nodesX, level.spacing, &tables->colI0,
                &tables->colI1, &tables->colAlpha);
  BuildAxisTaps(rows, level.nodesY, level.spacing, &tables->rowJ0,
                &tables->rowJ1, &tables->rowBeta);
  // Both tap rows grow with the pixel row, so a tile's first row has its
  // smallest and its last row its largest map row.
  int most = 1;
  // The span counts map rows from the first row's upper tap to the last row's lower tap, both
  // included. With spacing 8 and enough nodes, pixel rows 0 to 31 run from node row 0 to 4, a span
  // of 5.
  for (int y0 = 0; y0 < rows; y0 += simmath::kTileSide) {
    const int span = tables->rowJ1[y0 + simmath::kTileSide - 1] -
                     tables->rowJ0[y0] + 1;
    most = std::max(most, span);
  }
  tables->mapRowsPerTile = most;
  // Tables can be refilled for another level, and an empty vector is what tells MakeTileInputs
  // that there are no reference weights.
  tables->leastReferenceWeight.clear();
  if (level.referenceWeight != nullptr) {
    BuildLeastReferenceWeight(level, &tables->leastReferenceWeight);
  }
}

// The result only borrows its pointers: rebuilding `tables` may reallocate the vectors, so the
// inputs must then be made again.
TileInputs MakeTileInputs(const EvalLevel &level, const LevelTables &tables,
                          const float *mapX, const float *mapY) {
  TileInputs in;
  in.mapX = mapX;
  in.mapY = mapY;
  in.nodesX = level.nodesX;
  in.image = level.image;
  in.width = level.width;
  in.reference = level.reference;
  in.refWidth = level.refWidth;
  in.refHeight = level.refHeight;
  in.colI0 = tables.colI0.data();
  in.colI1 = tables.colI1.data();
  in.rowJ0 = tables.rowJ0.data();
  in.rowJ1 = tables.rowJ1.data();
  in.colAlpha = tables.colAlpha.data();
  in.rowBeta = tables.rowBeta.data();
  in.spacing = level.spacing;
  in.limitX = level.limitX;
  in.limitY = level.limitY;
  in.imageWeight = level.imageWeight;
  in.leastReferenceWeight = tables.leastReferenceWeight.empty()
                                ? nullptr
                                : tables.leastReferenceWeight.data();
  return in;
}

// With 5 map rows per tile this is 1536 + 2 * 5 * 32 = 1856 floats.
int TileScratchFloats(const LevelTables &tables) {
  return simmath::kSharedFloats +
         2 * tables.mapRowsPerTile * simmath::kTileSide;
}

// Carves up the block that TileScratchFloats sizes, so the two must change together: for 5 map
// rows, rowX starts at 1536 and rowY at 1696.
TileScratch TileScratchAt(float *floats, const LevelTables &tables) {
  TileScratch scratch;
  scratch.sdata = floats;
  scratch.rowX = floats + simmath::kSharedFloats;
  scratch.rowY = scratch.rowX + tables.mapRowsPerTile * simmath::kTileSide;
  return scratch;
}

}  // namespace pairreg
