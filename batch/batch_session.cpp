// batch_session.cpp -- plans a run from the list and OUTDIR, and keeps the summary in step with the outcomes.
#include "batch_session.h"

#include <cstdio>
#include <set>

#include "batch_fail.h"
#include "output_folder.h"
#include "stop_signals.h"
#include "summary_file.h"

BatchSession::BatchSession(const BatchOptions &options, bool updatingProgress)
    : outdir_(options.outdir), engine_(options.engine) {
  std::string error;
  if (!LoadBatchList(options.list, options.outdir, &pairs_, &error)) BatchFail(error);
  if (!PrepareOutputFolder(options.outdir, &error)) BatchFail(error);
  outcomes_.resize(pairs_.size());
  std::set<std::string> outputs;
  int settled = 0;
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    PairOutcome &outcome = outcomes_[i];
    if (!outputs.insert(pairs_[i].output).second) {
      outcome.status = PairStatus::kFailed;
      outcome.reason = "an earlier pair of the list writes the same map " + pairs_[i].output;
    } else if (!options.force && MapReadsBack(pairs_[i].output)) {
      outcome.status = PairStatus::kKept;
    } else {
      pending_.push_back(static_cast<int>(i));
      continue;
    }
    ++settled;
  }
  progress_ = std::make_unique<BatchProgress>(static_cast<int>(pairs_.size()), settled,
                                              updatingProgress);
  WriteSummaryOrWarn();
}

void BatchSession::WriteSummaryOrWarn() {
  std::string error;
  // The maps are what matters; a summary that cannot be replaced is reported
  // and tried again with the next pair.
  if (!WriteSummary(outdir_, pairs_, outcomes_, &error))
    std::fprintf(stderr, "%s: %s\n", BatchProgramName(), error.c_str());
}

void BatchSession::Record(int index, const PairOutcome &outcome) {
  outcomes_[index] = outcome;
  progress_->PairFinished(pairs_[index].image, outcome);
  WriteSummaryOrWarn();
}

int BatchSession::Finish() {
  progress_->Finish();
  int mapped = 0, failed = 0;
  for (const PairOutcome &outcome : outcomes_) {
    if (HasMap(outcome)) ++mapped;
    if (outcome.status == PairStatus::kFailed) ++failed;
  }
  const int total = static_cast<int>(outcomes_.size());
  std::fprintf(stderr, "%s: %d of %d pairs have their map, %d failed%s; see %s/summary.tsv\n",
               BatchProgramName(), mapped, total, failed,
               StopSignal() != 0 ? ", stopped by a signal (run again to resume)" : "",
               outdir_.c_str());
  if (StopSignal() != 0) return 128 + StopSignal();
  return mapped == total ? 0 : 1;
}
