// output_folder.h -- makes sure the batch's results can be kept before any pair is registered.
#ifndef PAIRREG_BATCH_OUTPUT_FOLDER_H
#define PAIRREG_BATCH_OUTPUT_FOLDER_H

#include <string>

// Creates `outdir` if it is missing (its parent must exist), checks that
// files can be created in it and removes the temporaries of a killed run.
// Returns false with one line of reason in `error`.
bool PrepareOutputFolder(const std::string &outdir, std::string *error);

#endif  // PAIRREG_BATCH_OUTPUT_FOLDER_H
