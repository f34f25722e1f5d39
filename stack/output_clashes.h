// output_clashes.h -- every file a stack run writes checked, before any work, against the files it reads and against each other.
#ifndef PAIRREG_STACK_OUTPUT_CLASHES_H
#define PAIRREG_STACK_OUTPUT_CLASHES_H

#include <string>
#include <vector>

#include "batch_list.h"
#include "stack_options.h"
#include "stack_sections.h"

// "" when no file the run writes (the report, the plot, the reslice, the
// pre-alignment, a pair's map or summary, a section's map, a render, the
// volume) is one it reads (the list, a section, a mask, an initial map) or
// another it writes; else one line naming both. Files are compared as
// IsSameFile compares them, so that neither a spelling nor a link hides
// one, and outputs not there yet by the path they will have.
std::string FindOutputClash(const StackOptions &options,
                            const std::vector<StackSectionFile> &sections,
                            const std::vector<BatchPair> &batchPairs);

#endif  // PAIRREG_STACK_OUTPUT_CLASHES_H
