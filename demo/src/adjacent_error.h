// adjacent_error.h -- how far a stack puts two neighbouring sections apart where the truth says they show the same specimen position.
#ifndef PAIRREG_DEMOPAIR_ADJACENT_ERROR_H
#define PAIRREG_DEMOPAIR_ADJACENT_ERROR_H

#include <vector>

#include "shared_map.h"
#include "stack_nodes.h"

namespace demopair {

// For every seen node of either section, the specimen position its truth
// gives is found in the other section (through that one's truth, within a
// cell of seen nodes); both sections' stack-frame positions of it go
// through the shared map, and the distance between the two is appended to
// `distances`. It is the difference of the two sections' errors at one
// specimen position: 0 wherever the stack lines them up as the truth does,
// whatever their common error.
void AdjacentDistances(const LoadedSection &a, const LoadedSection &b, const SharedMap &shared,
                       std::vector<double> *distances);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_ADJACENT_ERROR_H
