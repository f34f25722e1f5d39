// output_folder.h -- makes sure the batch's results can be kept before any pair is registered.
#ifndef PAIRREG_BATCH_OUTPUT_FOLDER_H
#define PAIRREG_BATCH_OUTPUT_FOLDER_H

#include <string>

#include "output_lock.h"

// Creates `outdir` if it is missing (its parent must exist), checks that
// files can be created in it, takes `lock` on it (refused while another run
// holds it) and removes the temporaries of a killed run. Returns false with
// one line of reason in `error`.
bool PrepareOutputFolder(const std::string &outdir, OutputLock *lock, std::string *error);

#endif  // PAIRREG_BATCH_OUTPUT_FOLDER_H
