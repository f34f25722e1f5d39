// coarse_file.h -- OUTDIR/coarse.tsv: every section's pre-alignment, kept so that a resumed run does not seek it again.
#ifndef PAIRREG_STACK_COARSE_FILE_H
#define PAIRREG_STACK_COARSE_FILE_H

#include <string>
#include <vector>

#include "section_placement.h"
#include "stack_sections.h"

struct CoarsePlacements {
  std::vector<StackAffine> placement;  // section pixels to the pre-aligned frame
  std::vector<int> placedFrom;  // z of the section it was placed against; -1: the first, or none
  std::vector<double> significance;  // that match's significance (0 when none was usable)
};

// Writes the placements whole. Returns "" or one line.
std::string WriteCoarseFile(const std::string &path, const std::vector<StackSectionFile> &sections,
                            const CoarsePlacements &placements);

// The placements of `path` when it holds one row for each section of the
// list, with the same names and sizes; false otherwise (no file, another
// list, a damaged file), and the sections must be placed again.
bool ReadCoarseFile(const std::string &path, const std::vector<StackSectionFile> &sections,
                    CoarsePlacements *placements);

#endif  // PAIRREG_STACK_COARSE_FILE_H
