// temporary_names.h -- the names of the temporary files a batch leaves only when it is killed, and their removal.
#ifndef PAIRREG_BATCH_TEMPORARY_NAMES_H
#define PAIRREG_BATCH_TEMPORARY_NAMES_H

#include <string>

// Removes from `outdir` the temporaries that a killed run left: files named
// "<name>.tmp-XXXXXX", "<name>.tmp-XXXXXX.map" or "<name>.tmp-XXXXXX.tsv" (the
// form WriteFileWhole gives them). Returns how many it removed.
int RemoveStaleTemporaries(const std::string &outdir);

#endif  // PAIRREG_BATCH_TEMPORARY_NAMES_H
