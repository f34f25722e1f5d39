// truth_nodes.h -- where a mapping sends the true map's nodes, and how far that lies from the truth, summed up.
#ifndef PAIRREG_DEMOPAIR_TRUTH_NODES_H
#define PAIRREG_DEMOPAIR_TRUTH_NODES_H

#include <functional>
#include <vector>

#include <pairreg/demopair.h>

namespace demopair {

struct TruthGrid {
  const MapElement *nodes;
  int level, width, height, offsetX, offsetY;
  const unsigned char *leaveOut;  // one byte a node, not 0 to leave it out; may be null
};

// The reference position, in full-resolution pixels, that the mapping
// under test gives for the moving image's position (x, y).
using PositionAt = std::function<void(double x, double y, double *referenceX, double *referenceY)>;

// Fills `result` with the distances between the truth's and `positionAt`'s
// reference positions at each truth node not left out; false, with the
// message in `error`, when no node is left to measure.
bool MeasureAtTruthNodes(const TruthGrid &truth, const PositionAt &positionAt, MapError *result,
                         char *error);

// Fills `result` with the root mean square, 95th percentile (nearest
// rank) and largest of `distances`, which must not be empty.
void SummariseDistances(std::vector<double> distances, int leftOut, MapError *result);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_TRUTH_NODES_H
