// summary_file.h -- OUTDIR/summary.tsv: one line per pair, replaced whole each time, and read back by the next run.
#ifndef PAIRREG_BATCH_SUMMARY_FILE_H
#define PAIRREG_BATCH_SUMMARY_FILE_H

#include <string>
#include <vector>

#include "batch_list.h"
#include "pair_outcome.h"

// One line of a summary as read back: the pair's names and its outcome.
struct SummaryRow {
  std::string image, reference;
  PairOutcome outcome;
};

// The rows of `outdir`/summary.tsv, columns found by the header's names
// (a column the file lacks reads as "-"). No file, no rows.
std::vector<SummaryRow> ReadSummary(const std::string &outdir);

// Writes a header and one tab-separated line per pair (image, reference,
// status, search, correlation, RMS displacement, seconds, reason, and the
// record of what the map was made from: pair_record.h), then one
// per row of `others`, to `outdir`/summary.tsv through a temporary file
// renamed into place. Returns false with the reason in `error`.
bool WriteSummary(const std::string &outdir, const std::vector<BatchPair> &pairs,
                  const std::vector<PairOutcome> &outcomes,
                  const std::vector<SummaryRow> &others, std::string *error);

#endif  // PAIRREG_BATCH_SUMMARY_FILE_H
