// coarse_file.h -- OUTDIR/coarse.tsv: every section's pre-alignment, kept so that a resumed run does not seek it again.
#ifndef PAIRREG_STACK_COARSE_FILE_H
#define PAIRREG_STACK_COARSE_FILE_H

#include <string>
#include <vector>

#include "input_record.h"
#include "section_placement.h"
#include "stack_sections.h"

struct CoarsePlacements {
  std::vector<StackAffine> placement;  // section pixels to the pre-aligned frame
  std::vector<int> placedFrom;  // z of the section it was placed against; -1: the first, or none
  std::vector<double> significance;  // that match's significance (0 when none was usable)
};

// Writes the placements whole, after a line recording what they were made
// from. Returns "" or one line.
std::string WriteCoarseFile(const std::string &path, const std::vector<StackSectionFile> &sections,
                            const CoarsePlacements &placements, const InputRecord &inputs);

// The placements of `path` when it holds one row for each section of the
// list, with the same names and sizes, made from the same `inputs`. False
// otherwise, and the sections must be placed again: *stale says why ("" when
// there is no file; a file written before the record was kept says "no
// record of its inputs").
bool ReadCoarseFile(const std::string &path, const std::vector<StackSectionFile> &sections,
                    const InputRecord &inputs, CoarsePlacements *placements, std::string *stale);

#endif  // PAIRREG_STACK_COARSE_FILE_H
