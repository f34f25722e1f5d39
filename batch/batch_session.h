// batch_session.h -- one run of a batch: the list, what is left to do, each pair's outcome as it comes, and the exit status.
#ifndef PAIRREG_BATCH_SESSION_H
#define PAIRREG_BATCH_SESSION_H

#include <memory>
#include <vector>

#include "batch_list.h"
#include "batch_options.h"
#include "batch_progress.h"
#include "pair_outcome.h"
#include "pair_registration.h"

class BatchSession {
 public:
  // Reads the list and prepares OUTDIR, or fails (one line, status 1).
  // Pairs whose map reads back are kept unless --force; pairs that would
  // write the same map as an earlier pair of the list fail. Progress is one
  // updating line when `updatingProgress`, else a line per pair.
  BatchSession(const BatchOptions &options, bool updatingProgress);

  const std::vector<BatchPair> &pairs() const { return pairs_; }
  const EngineOptions &engine() const { return engine_; }
  // The pairs still to register, in list order.
  const std::vector<int> &pending() const { return pending_; }

  // Records a pair's outcome, reports it and rewrites the summary.
  void Record(int index, const PairOutcome &outcome);
  // Ends the progress line, says how the run ended and returns the exit
  // status: 0 when every pair has its map, 128 + the signal when a stop
  // signal came, else 1.
  int Finish();

 private:
  void WriteSummaryOrWarn();

  std::string outdir_;
  EngineOptions engine_;
  std::vector<BatchPair> pairs_;
  std::vector<PairOutcome> outcomes_;
  std::vector<int> pending_;
  std::unique_ptr<BatchProgress> progress_;
};

#endif  // PAIRREG_BATCH_SESSION_H
