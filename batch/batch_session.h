// batch_session.h -- one run of a batch: the list, what is left to do, each pair's outcome as it comes, and the exit status.
#ifndef PAIRREG_BATCH_SESSION_H
#define PAIRREG_BATCH_SESSION_H

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "batch_list.h"
#include "batch_options.h"
#include "batch_progress.h"
#include "output_lock.h"
#include "pair_outcome.h"
#include "pair_registration.h"
#include "progress_output.h"
#include "summary_file.h"

class RunInputs;

class BatchSession {
 public:
  // Reads the list, locks and prepares OUTDIR, or fails (one line, status
  // 1). Unless --force, a pair whose map is its finished map from the same
  // search and the same inputs (see finished_map.h, pair_record.h and the
  // earlier summary) is kept with its earlier figures; any other map there
  // is redone. A pair that would write
  // an input of the run, or the same map as an earlier pair of the list,
  // fails. Progress, the summary's errors and how the run ended go out as
  // `output` says: with kNone nothing is printed at all.
  BatchSession(const BatchOptions &options, ProgressOutput output);
  // The same for pairs another program planned, whose inputs are `inputs`.
  BatchSession(const std::string &outdir, std::vector<BatchPair> pairs, const RunInputs &inputs,
               const EngineOptions &engine, bool force, ProgressOutput output);

  const std::vector<BatchPair> &pairs() const { return pairs_; }
  const EngineOptions &engine() const { return engine_; }
  // Each pair's outcome so far, in list order.
  const std::vector<PairOutcome> &outcomes() const { return outcomes_; }
  // The pairs still to register, in list order.
  const std::vector<int> &pending() const { return pending_; }

  // Records a pair's outcome and reports it; the summary is rewritten at
  // most about once a second.
  void Record(int index, const PairOutcome &outcome);
  // Whether no further pair should be started: a stop signal came, or a map
  // could not be written (a full disk would fail every later pair too).
  bool Stopping() const;
  // Writes the summary now: before a job is ended without Finish.
  void WriteSummaryNow();
  // Ends the progress line, writes the summary, says how the run ended and
  // returns the exit status: 0 when every pair has its map, 128 + the signal
  // when a stop signal came, else 1. `stopped`, when given, receives why the
  // pairs were stopped before their end, one line ("" when they were not),
  // and that line is left to the caller.
  int Finish(std::string *stopped = nullptr);

 private:
  void Start(const RunInputs &inputs, bool force);
  void Plan(bool force, const RunInputs &inputs, const std::vector<SummaryRow> &earlier);
  bool Keep(int index, const SummaryRow *row);
  std::string SearchName() const;
  std::string StopLine() const;

  std::string outdir_;
  EngineOptions engine_;
  ProgressOutput output_;
  OutputLock lock_;
  std::vector<BatchPair> pairs_;
  std::vector<PairOutcome> outcomes_;
  std::vector<std::string> redo_;  // why a map already there is made again
  std::vector<std::string> inputs_;  // each pair's record of what its map is made from
  std::vector<SummaryRow> others_;  // earlier rows of pairs not in this list
  std::vector<int> pending_;
  std::string stopReason_;
  std::chrono::steady_clock::time_point lastWrite_;
  std::unique_ptr<BatchProgress> progress_;
};

#endif  // PAIRREG_BATCH_SESSION_H
