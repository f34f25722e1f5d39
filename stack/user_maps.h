// user_maps.h -- the user's initial maps (--initial DIR): found by their pair's name, and each checked before any work.
#ifndef PAIRREG_STACK_USER_MAPS_H
#define PAIRREG_STACK_USER_MAPS_H

#include <string>
#include <vector>

#include "neighbour_pairs.h"
#include "stack_sections.h"

// The user's initial map of a pair: `initialDir`/<pair name>.map, or ""
// when there is none (no folder given, or no such file).
std::string UserInitialMap(const std::string &initialDir, const StackSectionFile &a,
                           const StackSectionFile &b);

// "" when `initialDir` is "", or a folder whose map of each of `pairs`
// that has one could start its registration: readable, its nodes finite
// and within reach as a registration requires, not folding the section
// onto a line or a point, and not mirroring it (no rigid placement does). Else
// one line naming the folder or the map.
std::string CheckUserInitialMaps(const std::string &initialDir,
                                 const std::vector<StackSectionFile> &sections,
                                 const std::vector<NeighbourPair> &pairs);

#endif  // PAIRREG_STACK_USER_MAPS_H
