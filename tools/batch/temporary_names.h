// temporary_names.h -- the names of the temporary files a batch leaves only when it is killed, and their removal.
#ifndef PAIRREG_BATCH_TEMPORARY_NAMES_H
#define PAIRREG_BATCH_TEMPORARY_NAMES_H

#include <string>

// The mkstemp pattern of a temporary beside `path`: "<path>.tmp-XXXXXX",
// the form the whole-file writers use (they keep an extension after it).
std::string TemporaryPattern(const std::string &path);

// Removes from `outdir` the temporaries that a killed run left: files named
// "<name>.tmp-XXXXXX" or "<name>.tmp-XXXXXX.map". Returns how many it removed.
int RemoveStaleTemporaries(const std::string &outdir);

#endif  // PAIRREG_BATCH_TEMPORARY_NAMES_H
