// node_proposals.h -- random moves for the nodes of one parity class, kept apart from their neighbours.
#ifndef PAIRREG_ENGINE_NODE_PROPOSALS_H
#define PAIRREG_ENGINE_NODE_PROPOSALS_H

#include "level_constants.h"
#include "similarity_evaluator.h"

namespace pairreg {

// True when `candidate` for node (x, y) of a w x h mesh keeps a squared
// distance of at least 0.5 map units from each diagonal neighbour and 0.25
// from each side neighbour, as they stand in `map`; neighbours outside the
// grid are skipped. Tests run in a fixed order: left diagonals, left, right
// diagonals, right, up, down.
bool CandidateKeepsDistance(const MeshNode *map, int w, int h, int x, int y,
                            MeshNode candidate);

// Copies curMap into nextMap, then for each node of class (px, py) in row
// order draws up to 100 candidates, each from two drand48 values (step
// length log-uniform between exp(logStepMin) and 0.5, then direction), and
// writes the first that keeps its distance into nextMap. A node whose 100
// candidates all fail keeps its position.
void DrawProposals(const MeshNode *curMap, MeshNode *nextMap, int w, int h,
                   int px, int py, const LevelConstants &constants);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_NODE_PROPOSALS_H
