// prealign.h -- every section placed rigidly in one frame before any pair is registered, from no initial maps.
#ifndef PAIRREG_STACK_PREALIGN_H
#define PAIRREG_STACK_PREALIGN_H

#include <pairreg/anyimage.h>

#include <string>
#include <vector>

#include "coarse_file.h"
#include "coarse_match.h"
#include "neighbour_pairs.h"
#include "stage_items.h"
#include "stack_sections.h"
#include "stage_progress.h"

struct PrealignSettings {
  pairreg::GrayRange range;
  std::string initialDir;   // the user's initial maps, "" when none
};

// Each planned pair is matched by phase correlation at low resolution (or,
// where the user gave its initial map, by the rigid fit of that map), and
// each section is placed against the nearest earlier section it matched
// well. A section that matched none is placed where that nearest earlier
// section is, with placedFrom -1 and significance 0. The placements are then
// centred (CentrePlacements). Each section's pairs are matched as an item
// of `items` (PrealignWork); the placements are the same whoever does
// them. Returns "" or one line naming the section.
std::string Prealign(const std::vector<StackSectionFile> &sections,
                     const std::vector<NeighbourPair> &pairs, const PrealignSettings &settings,
                     StageItems *items, StageProgress *progress, CoarsePlacements *placements);

constexpr const char *kPrealignStage = "pre-alignment";

// The pre-alignment's item z, made from its stage's context: the matches
// of section z with the earlier sections of its pairs, as far as they go
// without the placements of those.
StageItemWork PrealignWork(const std::vector<StackSectionFile> &sections,
                           const std::vector<NeighbourPair> &pairs, const std::string &context);

// Why section z matches nothing however it is placed, as the pre-alignment
// reads it: a blank image, or a mask that keeps none of it (naming the
// section); "" when it shows something, or cannot be read.
std::string WhyFlat(const std::vector<StackSectionFile> &sections, int z,
                    const PrealignSettings &settings);

#endif  // PAIRREG_STACK_PREALIGN_H
