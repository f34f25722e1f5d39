// prealign_record.h -- what a stack's pre-alignment is made from, kept in coarse.tsv so that a resume redoes it when that changed.
#ifndef PAIRREG_STACK_PREALIGN_RECORD_H
#define PAIRREG_STACK_PREALIGN_RECORD_H

#include <vector>

#include "input_record.h"
#include "neighbour_pairs.h"
#include "prealign.h"

// Every present section's image and mask by fingerprint ("image z 3",
// "mask z 3"), the user's initial maps that Prealign fits ("initial map
// z 3-4"), the neighbours it matches and the gray range.
InputRecord PrealignInputs(const std::vector<StackSectionFile> &sections,
                           const std::vector<NeighbourPair> &pairs, int neighbours,
                           const PrealignSettings &settings);

#endif  // PAIRREG_STACK_PREALIGN_RECORD_H
