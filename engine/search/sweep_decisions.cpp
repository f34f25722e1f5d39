// sweep_decisions.cpp -- the baseline of a level and the incremental accept / reject of node moves.
#include "sweep_decisions.h"

#include <cstddef>
#include <utility>

#include "fatal.h"

namespace pairreg {
namespace {

// The up to four cells around node (x, y): cy = y - 1 then y, and within
// each cx = x - 1 then x, those inside the mesh.
int CellsAroundNode(const LevelState &state, int x, int y, std::size_t cells[4]) {
  int count = 0;
  for (int cy = y - 1; cy <= y; ++cy) {
    if (cy < 0 || cy >= state.h) continue;
    for (int cx = x - 1; cx <= x; ++cx) {
      if (cx < 0 || cx >= state.w) continue;
      cells[count++] = static_cast<std::size_t>(cy) * state.w + cx;
    }
  }
  return count;
}

void UpdateGlobalScores(LevelState *state) {
  state->correlation = StatsCorrelation(state->totals, state->constants.minCount);
  state->curEnergy = SearchEnergy(state->totals, state->constants.minCount);
}

// The energy of the accepted state with the given cells in their trial state.
double EnergyWithTrialCells(const LevelState &state, const std::size_t *cells,
                            int count) {
  double local[kTotalCount];
  for (int t = 0; t < kTotalCount; ++t) local[t] = state.totals[t];
  for (int k = 0; k < count; ++k) {
    const float *cur = state.curStats + kStatCount * cells[k];
    const float *prop = state.propStats + kStatCount * cells[k];
    for (int s = 0; s < kStatCount; ++s) {
      local[s] = (local[s] - static_cast<double>(cur[s])) + static_cast<double>(prop[s]);
    }
    local[kSpringTotal] = (local[kSpringTotal] - static_cast<double>(state.curSpring[cells[k]])) +
                          static_cast<double>(state.propSpring[cells[k]]);
  }
  return SearchEnergy(local, state.constants.minCount);
}

// Makes the cells' trial statistics the accepted ones, gathering the float
// differences in `gained`.
void AcceptCells(LevelState *state, const std::size_t *cells, int count,
                 double gained[kTotalCount], int sweep) {
  const std::size_t cellCount = LevelCellCount(*state);
  for (int k = 0; k < count; ++k) {
    const std::size_t c = cells[k];
    if (c >= cellCount) Error("OUTOFBOUNDS 2 %d\n", sweep);
    float *cur = state->curStats + kStatCount * c;
    const float *prop = state->propStats + kStatCount * c;
    for (int s = 0; s < kStatCount; ++s) {
      gained[s] += static_cast<double>(prop[s] - cur[s]);
      cur[s] = prop[s];
    }
    gained[kSpringTotal] += static_cast<double>(state->propSpring[c] - state->curSpring[c]);
    state->curSpring[c] = state->propSpring[c];
  }
}

}  // namespace

void AcceptBaseline(LevelState *state) {
  std::swap(state->curStats, state->propStats);
  std::swap(state->curSpring, state->propSpring);
  for (double &total : state->totals) total = 0.0;
  const std::size_t cellCount = LevelCellCount(*state);
  for (std::size_t c = 0; c < cellCount; ++c) {
    const float *stats = state->curStats + kStatCount * c;
    for (int s = 0; s < kStatCount; ++s) state->totals[s] += stats[s];
    state->totals[kSpringTotal] += state->curSpring[c];
  }
  UpdateGlobalScores(state);
}

void DecideMoves(LevelState *state, int px, int py, int sweep) {
  double gained[kTotalCount] = {};
  const std::size_t row = static_cast<std::size_t>(state->w) + 1;
  for (int y = py; y < state->h + 1; y += 2) {
    for (int x = px; x < state->w + 1; x += 2) {
      std::size_t cells[4];
      const int count = CellsAroundNode(*state, x, y, cells);
      const double energy = EnergyWithTrialCells(*state, cells, count);
      if (!(state->curEnergy > energy)) continue;
      const std::size_t node = y * row + x;
      state->curMap[node] = state->propMap[node];
      state->nextMap[node] = state->propMap[node];
      AcceptCells(state, cells, count, gained, sweep);
    }
  }
  for (int t = 0; t < kTotalCount; ++t) state->totals[t] += gained[t];
  UpdateGlobalScores(state);
}

}  // namespace pairreg
