// batch_progress.h -- the batch's progress on standard error: one updating line on a terminal, a line per pair, or nothing.
#ifndef PAIRREG_BATCH_PROGRESS_H
#define PAIRREG_BATCH_PROGRESS_H

#include <chrono>
#include <string>

#include "pair_outcome.h"
#include "progress_output.h"

class BatchProgress {
 public:
  // `total` pairs, `settled` of them already done (kept) before the run.
  BatchProgress(int total, int settled, ProgressOutput output);
  // One more pair, "image--reference", finished, registered or failed.
  void PairFinished(const std::string &pair, const PairOutcome &outcome);
  // Ends the terminal line before other output.
  void Finish();

 private:
  std::string Counts() const;

  ProgressOutput output_;
  int total_, done_, failed_ = 0, registeredHere_ = 0;
  std::chrono::steady_clock::time_point start_;
};

#endif  // PAIRREG_BATCH_PROGRESS_H
