// level_sweeps.h -- runs all sweeps of one map level against an evaluator.
#ifndef PAIRREG_ENGINE_LEVEL_SWEEPS_H
#define PAIRREG_ENGINE_LEVEL_SWEEPS_H

#include "level_state.h"
#include "similarity_evaluator.h"

namespace pairreg {

// The parity class (x mod 2, y mod 2) whose nodes sweep j moves:
// (0,0), (1,0), (0,1), (1,1), repeating.
inline int SweepClassX(int sweep) { return sweep & 1; }
inline int SweepClassY(int sweep) { return (sweep >> 1) & 1; }

// Runs the level's sweeps on a prepared state whose level the evaluator has
// begun. Each sweep starts the evaluation of the trial map, computes the
// trial spring energies and draws the next proposals while it runs, waits
// for the tile sums, and then decides the moves of the previous sweep's
// class. On return curMap holds the refined map and state->correlation
// the last global correlation.
void RunLevelSweeps(LevelState *state, SimilarityEvaluator &evaluator);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_LEVEL_SWEEPS_H
