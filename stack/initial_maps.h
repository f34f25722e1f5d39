// initial_maps.h -- each pair's initial map, from the two sections' pre-alignment, for the pair registrations to start from.
#ifndef PAIRREG_STACK_INITIAL_MAPS_H
#define PAIRREG_STACK_INITIAL_MAPS_H

#include <pairreg/map_types.h>

#include <string>
#include <vector>

#include "coarse_file.h"
#include "neighbour_pairs.h"

// The map of level 5 over a's image that sends each node p to
// placement[b]^-1(placement[a](p)), in map units.
std::vector<MapElement> InitialMapOf(const StackSectionFile &a, const StackAffine &placedA,
                                     const StackAffine &placedB, int *width, int *height);

// Writes, whole, each pair's initial map to its initialMapPath unless it
// lies outside `ownDir` (the user's map) or the file there already holds
// it. Returns "" or one line.
std::string WriteInitialMaps(const std::vector<StackSectionFile> &sections,
                             const std::vector<NeighbourPair> &pairs,
                             const std::vector<BatchPair> &batchPairs,
                             const CoarsePlacements &placements, const std::string &ownDir);

#endif  // PAIRREG_STACK_INITIAL_MAPS_H
