// written_files.h -- OUTDIR/written.tsv: the section maps and renders and the reslice a stack run wrote, so that the next run can tell its own files from a user's.
#ifndef PAIRREG_STACK_WRITTEN_FILES_H
#define PAIRREG_STACK_WRITTEN_FILES_H

#include <string>
#include <vector>

#include "stack_sections.h"
#include "stage_progress.h"

// After a run has written its maps (and its renders into `renderDir`, ""
// when none): removes the maps and the renders in `renderDir` that the
// record says an earlier run wrote for sections no longer in the list,
// where they are still as written (a file changed since is left, and said
// so), saying each; then records this run's files (the reslice among
// them) with the others still there. Returns "" or one line: the record could not be written.
std::string SettleWrittenFiles(const std::string &outdir,
                               const std::vector<StackSectionFile> &sections,
                               const std::string &renderDir, StageProgress *progress);

#endif  // PAIRREG_STACK_WRITTEN_FILES_H
