// sweep_decisions.h -- keeps the node moves that lower the energy, and the totals that follow.
#ifndef PAIRREG_ENGINE_SWEEP_DECISIONS_H
#define PAIRREG_ENGINE_SWEEP_DECISIONS_H

#include "level_state.h"

namespace pairreg {

// Sweep 0: the trial map is the accepted map, so its statistics and spring
// energies become the accepted ones (the arrays are exchanged), and the
// totals, the global correlation and curEnergy are summed afresh over all
// cells in cell order, in double.
void AcceptBaseline(LevelState *state);

// A later sweep: for each node of class (px, py) in row order, the totals
// with the node's cells taken from the trial statistics give an energy E;
// when curEnergy > E the node's trial position goes into curMap and
// nextMap and its cells' trial statistics and spring energies become the
// accepted ones. Every node is measured against the same curEnergy; the
// totals, correlation and curEnergy then take the accepted differences.
// The maps are not exchanged here. `sweep` only labels the bounds message
// "OUTOFBOUNDS 2 <sweep>\n".
void DecideMoves(LevelState *state, int px, int py, int sweep);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_SWEEP_DECISIONS_H
