// level_state.cpp -- allocation and release of a level's search buffers.
#include "level_state.h"

#include <cstdlib>

#include "host_memory.h"
#include "spring_energy.h"

namespace pairreg {

// PrepareLevel sizes every buffer from the mesh and tile counts, then derives the rest lengths and
// constants; ReleaseLevel undoes it. Nodes outnumber cells by one per axis: a 64 x 64 mesh has 65
// x 65 = 4225 nodes and 4096 cells. Both counts widen to size_t before multiplying, so the product
// is not formed in int.
std::size_t LevelNodeCount(const LevelState &state) {
  return (static_cast<std::size_t>(state.w) + 1) * (static_cast<std::size_t>(state.h) + 1);
}

std::size_t LevelCellCount(const LevelState &state) {
  return static_cast<std::size_t>(state.w) * static_cast<std::size_t>(state.h);
}

void PrepareLevel(LevelState *state, MeshNode *curMap, int mapLevel, int w,
                  int h, int imageWidth, int imageHeight, float sweepFactor) {
  state->w = w;
  state->h = h;
  state->tilesX = imageWidth / 32;
  state->tilesY = imageHeight / 32;
  state->curMap = curMap;
  // The counts read w and h from the state, so those must be set first.
  const std::size_t nodes = LevelNodeCount(*state);
  const std::size_t cells = LevelCellCount(*state);
  const std::size_t tiles = static_cast<std::size_t>(state->tilesX) * state->tilesY;
  // Each block is stored in the state as soon as it exists, so if a later allocation throws,
  // ReleaseLevel can still free the earlier ones.
  state->propMap = AllocateArrayOrDie<MeshNode>(nodes, "propMap");
  state->nextMap = AllocateArrayOrDie<MeshNode>(nodes, "nextMap");
  state->restLength = AllocateArrayOrDie<float>(4 * cells, "restLength");
  state->curStats = AllocateArrayOrDie<float>(kStatCount * cells, "curStats");
  state->propStats = AllocateArrayOrDie<float>(kStatCount * cells, "propStats");
  state->curSpring = AllocateArrayOrDie<float>(cells, "curSpring");
  state->propSpring = AllocateArrayOrDie<float>(cells, "propSpring");
  state->tileSums = AllocateArrayOrDie<float>(kTileSums * tiles, "h_result");
  ComputeRestLengths(curMap, w, h, state->restLength);
  state->constants = MakeLevelConstants(mapLevel, imageWidth, imageHeight, sweepFactor);
}

// free accepts null and the state is reset at the end, so releasing an empty or already released
// state does nothing.
void ReleaseLevel(LevelState *state) {
  std::free(state->propMap);
  std::free(state->nextMap);
  std::free(state->restLength);
  std::free(state->curStats);
  std::free(state->propStats);
  std::free(state->curSpring);
  std::free(state->propSpring);
  std::free(state->tileSums);
  *state = LevelState();
}

}  // namespace pairreg
