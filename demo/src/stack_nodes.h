// stack_nodes.h -- a measured stack section's truth and map, and which of its truth nodes can be measured.
#ifndef PAIRREG_DEMOPAIR_STACK_NODES_H
#define PAIRREG_DEMOPAIR_STACK_NODES_H

#include <string>
#include <vector>

#include <pairreg/demostack.h>

#include "map_grid.h"
#include "section_list.h"

namespace demopair {

// Where a stack's files are: the list and its masks, the truths (the
// list's own, or truths made for it elsewhere) and the stack's maps.
struct StackFiles {
  std::string folder;  // sections.lst and the masks it names
  std::string truths;  // truth/<name>.map
  std::string outdir;  // maps/<name>.map
  std::vector<ListedSection> list;
};

// A truth node's stack-frame position (from the map) and specimen position (from the truth), pixels.
struct NodePair {
  double mapX, mapY, truthX, truthY;
  bool seen;  // measurable: another section shows its specimen position too
};

// A section's truth and map, and a node pair for each truth node, row by row.
struct LoadedSection {
  MapGrid truth, map;
  std::vector<NodePair> pairs;
};

// The truth of section `name` in the folder `truths`: truths/truth/<name>.map.
std::string TruthPath(const std::string &truths, const std::string &name);

StackSectionStatus StatusOf(const StackFiles &files, const ListedSection &section);

// Reads section z's truth, map, mask and its nearest neighbours' truths.
// Only what another section shows can be aligned: a node is seen when the
// nearest sections with a truth on either side show it too, it lies clear
// of the section's mask, and its truth does not leave it out (c 0).
bool LoadSection(const StackFiles &files, const StackError &result, int z, LoadedSection *section, char *error);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_STACK_NODES_H
