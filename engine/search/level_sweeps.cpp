// level_sweeps.cpp -- the sweep pipeline: evaluate, propose while waiting, aggregate, decide, exchange.
#include "level_sweeps.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "node_proposals.h"
#include "spring_energy.h"
#include "sweep_decisions.h"
#include "tile_aggregation.h"

namespace pairreg {
namespace {

void RunSweep(LevelState *state, SimilarityEvaluator &evaluator, int sweep) {
  // The evaluation runs while the host computes the trial springs and the
  // next proposals; neither touches propMap.
  evaluator.Start(state->propMap, sweep);
  ComputeSpringEnergies(state->propMap, state->w, state->h, state->restLength,
                        state->propSpring);
  DrawProposals(state->curMap, state->nextMap, state->w, state->h,
                SweepClassX(sweep), SweepClassY(sweep), state->constants);
  evaluator.Wait(state->tileSums);
  AggregateTileSums(state->tileSums, state->tilesX, state->tilesY, state->w,
                    state->h, state->propStats, sweep);
  if (sweep == 0) {
    AcceptBaseline(state);
    return;
  }
  // The trial map of this sweep carried the moves drawn one sweep earlier.
  DecideMoves(state, SweepClassX(sweep + 3), SweepClassY(sweep + 3), sweep);
  std::swap(state->propMap, state->nextMap);
}

}  // namespace

void RunLevelSweeps(LevelState *state, SimilarityEvaluator &evaluator) {
  const std::size_t nodes = LevelNodeCount(*state);
  std::memcpy(state->propMap, state->curMap, nodes * sizeof(MeshNode));
  for (int sweep = 0; sweep < state->constants.sweeps; ++sweep) {
    RunSweep(state, evaluator, sweep);
  }
}

}  // namespace pairreg
