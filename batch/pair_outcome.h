// pair_outcome.h -- what became of one pair of a batch: the summary's fields.
#ifndef PAIRREG_BATCH_PAIR_OUTCOME_H
#define PAIRREG_BATCH_PAIR_OUTCOME_H

#include <cmath>
#include <string>

enum class PairStatus {
  kPending,     // not reached yet (or stopped before it)
  kRegistered,  // registered by this run
  kKept,        // its map was there from an earlier run
  kFailed,      // could not be registered; see the reason
};

struct PairOutcome {
  PairStatus status = PairStatus::kPending;
  double correlation = NAN;   // the aligner's final correlation
  double displacement = NAN;  // RMS node distance from the initial map, pixels
  double seconds = NAN;       // reading, registering and writing
  std::string search;         // "refined" or "exact": what made its map, if it has one
  std::string reason;         // one line: why a pair failed or was registered again
  std::string inputs;         // RecordText of what its map was made from (pair_record.h)
  // Registered, but its map could not be written although the folder took
  // files at the start: a full disk, a quota or a lost folder, which later
  // pairs would meet as well.
  bool writeFailed = false;
};

// "pending", "registered", "kept" or "failed".
const char *StatusName(PairStatus status);
// The status StatusName names, pending for any other text.
PairStatus StatusNamed(const std::string &name);

// Whether the pair has its map now.
inline bool HasMap(const PairOutcome &outcome) {
  return outcome.status == PairStatus::kRegistered || outcome.status == PairStatus::kKept;
}

#endif  // PAIRREG_BATCH_PAIR_OUTCOME_H
