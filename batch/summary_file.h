// summary_file.h -- OUTDIR/summary.tsv: one line per pair, replaced whole each time.
#ifndef PAIRREG_BATCH_SUMMARY_FILE_H
#define PAIRREG_BATCH_SUMMARY_FILE_H

#include <string>
#include <vector>

#include "batch_list.h"
#include "pair_outcome.h"

// Writes a header and one tab-separated line per pair (image, reference,
// status, correlation, RMS displacement, seconds, reason) to
// `outdir`/summary.tsv through a temporary file renamed into place.
// Returns false with the reason in `error`.
bool WriteSummary(const std::string &outdir, const std::vector<BatchPair> &pairs,
                  const std::vector<PairOutcome> &outcomes, std::string *error);

#endif  // PAIRREG_BATCH_SUMMARY_FILE_H
