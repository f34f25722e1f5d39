// batch_session.cpp -- plans a run from the list, OUTDIR and the earlier summary, and keeps the summary in step with the outcomes.
#include "batch_session.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>

#include "batch_fail.h"
#include "finished_map.h"
#include "output_folder.h"
#include "pair_record.h"
#include "run_inputs.h"
#include "stop_signals.h"

namespace {

// Rewriting the summary costs its whole length; after every quick pair of a
// long list that grows with the square of the list.
constexpr std::chrono::seconds kSummaryInterval(1);

// Sets only the status and the reason; the outcome's other fields stay as they are.
void Fail(PairOutcome *outcome, std::string reason) {
  outcome->status = PairStatus::kFailed;
  outcome->reason = std::move(reason);
}

}  // namespace

// Both constructors end in Start. BatchFail throws, so a list that cannot be loaded leaves no
// session behind.
BatchSession::BatchSession(const BatchOptions &options, ProgressOutput output)
    : outdir_(options.outdir), engine_(options.engine), output_(output) {
  std::string error;
  if (!LoadBatchList(options.list, options.outdir, &pairs_, &error)) BatchFail(error);
  Start(RunInputs(options.list, pairs_), options.force);
}

BatchSession::BatchSession(const std::string &outdir, std::vector<BatchPair> pairs,
                           const RunInputs &inputs, const EngineOptions &engine, bool force,
                           ProgressOutput output)
    : outdir_(outdir), engine_(engine), output_(output), pairs_(std::move(pairs)) {
  Start(inputs, force);
}

// The order matters. The clash with an input is checked before the folder is prepared, and the
// earlier summary is read and planned from before WriteSummaryNow replaces it. progress_ exists
// only from here on, and Record and Finish use it unchecked.
void BatchSession::Start(const RunInputs &inputs, bool force) {
  const std::string summary = outdir_ + "/summary.tsv";
  const std::string clash = inputs.InputAt(summary);
  if (!clash.empty()) BatchFail("the summary " + summary + " would overwrite the input " + clash);
  std::string error;
  if (!PrepareOutputFolder(outdir_, &lock_, &error)) BatchFail(error);
  Plan(force, inputs, ReadSummary(outdir_));
  // Everything not pending counts as settled: kept pairs and also those Plan has already failed.
  // With 10 pairs and 7 pending, that is 3.
  const int settled = static_cast<int>(pairs_.size() - pending_.size());
  progress_ = std::make_unique<BatchProgress>(static_cast<int>(pairs_.size()), settled,
                                              output_);
  WriteSummaryNow();
}

// Sorts each pair into one of three ends: failed at once, kept with its earlier outcome, or
// appended to pending_. outcomes_, redo_ and inputs_ all run parallel to pairs_ and share its
// index.
void BatchSession::Plan(bool force, const RunInputs &inputs, const std::vector<SummaryRow> &earlier) {
  // An image may be the moving one of several pairs (a stack's neighbours),
  // but one map per image is all a list of pairs may ask for.
  std::map<std::pair<std::string, std::string>, const SummaryRow *> earlierRows;
  // emplace keeps the first row when a pair of names occurs twice. The map points into `earlier`,
  // so it must not outlive this call.
  for (const SummaryRow &row : earlier) earlierRows.emplace(std::pair(row.image, row.reference), &row);
  outcomes_.resize(pairs_.size());
  redo_.resize(pairs_.size());
  FingerprintCache files;
  // Every record is made before the loop below, because Keep compares against inputs_[index].
  for (const BatchPair &pair : pairs_)
    inputs_.push_back(RecordText(PairInputs(pair, engine_.range, &files)));
  std::set<std::string> outputs, listed;
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    const BatchPair &pair = pairs_[i];
    listed.insert(pair.image);
    const auto row = earlierRows.find(std::pair(pair.image, pair.reference));
    const std::string input = inputs.InputAt(pair.output);
    // The output is entered before anything else is tested, so the first pair to name a map owns
    // it even if that pair then fails. In a loaded list, a/x.tif and b/x.tif both lead to x.map,
    // and the second one fails.
    if (!outputs.insert(pair.output).second)
      Fail(&outcomes_[i], "an earlier pair of the list writes the same map " + pair.output);
    else if (!input.empty())
      Fail(&outcomes_[i], "its map " + pair.output + " would overwrite the input " + input);
    else if (force || !Keep(static_cast<int>(i), row == earlierRows.end() ? nullptr : row->second))
      pending_.push_back(static_cast<int>(i));
  }
  // Matched by image name alone: an earlier row whose image is listed now, but with another
  // reference, is not carried over.
  for (const SummaryRow &row : earlier)
    if (listed.count(row.image) == 0) others_.push_back(row);
}

// Runs the tests in order and stops at the first reason found. A missing map returns false without
// a reason, since making it for the first time is no redo; any other refusal is stored in redo_
// for Record to report.
bool BatchSession::Keep(int index, const SummaryRow *row) {
  const BatchPair &pair = pairs_[index];
  if (access(pair.output.c_str(), F_OK) != 0) return false;
  std::string why = WhyNotFinished(pair, engine_);
  // This test also guards the ones after it: a null row sets `why`, so row is not dereferenced
  // below.
  if (why.empty() && row == nullptr) why = "the summary has no line for the map";
  if (why.empty() && row->outcome.search != SearchName())
    why = row->outcome.search.empty() ? "the summary does not say which search made the map"
                                      : "the map was made by the " + row->outcome.search + " search";
  if (why.empty())
    why = WhyStale(RecordFromText(row->outcome.inputs), RecordFromText(inputs_[index]));
  if (!why.empty()) {
    redo_[index] = why;
    return false;
  }
  // The earlier figures, search and inputs are taken over whole, so the rewritten summary can
  // vouch for the map again in the next run.
  outcomes_[index] = row->outcome;
  outcomes_[index].status = PairStatus::kKept;
  outcomes_[index].reason.clear();
  return true;
}

// A map made at reduced scale is another map: "refined/scale2".
std::string BatchSession::SearchName() const {
  // Exact at scale 1 gives "exact/scale1", refined at scale 0 just "refined". The text is stored
  // in the summary and compared by Keep, so a change of wording makes earlier maps count as made
  // by another search.
  const std::string search = engine_.refined ? "refined" : "exact";
  return engine_.scale == 0 ? search : search + "/scale" + std::to_string(engine_.scale);
}

void BatchSession::WriteSummaryNow() {
  // Set before the attempt, so a failed write also waits out the interval before Record tries
  // again.
  lastWrite_ = std::chrono::steady_clock::now();
  std::string error;
  // The maps are what matters; a summary that cannot be replaced is reported
  // and tried again later.
  const bool written = WriteSummary(outdir_, pairs_, outcomes_, others_, &error);
  if (!written && output_ != ProgressOutput::kNone) PrintFailureLine(error);
}

void BatchSession::Record(int index, const PairOutcome &outcome) {
  PairOutcome &recorded = outcomes_[index];
  recorded = outcome;
  // The search and the input record are what Keep compares in a later run; without them the map
  // would be redone.
  if (HasMap(recorded)) {
    recorded.search = SearchName();
    recorded.inputs = inputs_[index];
  }
  // The note goes in front of the pair's own reason, as in "redone: the summary has no line for
  // the map; ...".
  if (recorded.status == PairStatus::kRegistered && !redo_[index].empty())
    recorded.reason = "redone: " + redo_[index] + (recorded.reason.empty() ? "" : "; ") +
                      recorded.reason;
  // Only the first write failure is kept. From then on Stopping returns true, and Finish returns
  // 1.
  if (recorded.writeFailed && stopReason_.empty()) stopReason_ = recorded.reason;
  // An image is the moving one of several pairs in a stack: only both
  // names tell the lines apart.
  progress_->PairFinished(pairs_[index].image + "--" + pairs_[index].reference, recorded);
  // A quick pair may leave the file behind outcomes_ for a while, so a run has to end with Finish
  // or WriteSummaryNow.
  if (std::chrono::steady_clock::now() - lastWrite_ >= kSummaryInterval) WriteSummaryNow();
}

bool BatchSession::Stopping() const { return StopSignal() != 0 || !stopReason_.empty(); }

// A write failure takes precedence over a signal when both occurred, as it does in Finish's exit
// status.
std::string BatchSession::StopLine() const {
  if (!stopReason_.empty()) return "stopped, no further pair tried: " + stopReason_;
  return StopSignal() != 0 ? "stopped by a signal (run again to resume)" : "";
}

int BatchSession::Finish(std::string *stopped) {
  progress_->Finish();
  WriteSummaryNow();
  int mapped = 0, failed = 0;
  for (const PairOutcome &outcome : outcomes_) {
    if (HasMap(outcome)) ++mapped;
    if (outcome.status == PairStatus::kFailed) ++failed;
  }
  const int total = static_cast<int>(outcomes_.size());
  const bool speak = output_ != ProgressOutput::kNone;
  if (speak)
    std::fprintf(stderr, "%s: %d of %d pairs have their map, %d failed%s; see %s/summary.tsv\n",
                 BatchProgramName(), mapped, total, failed,
                 StopSignal() != 0 ? ", stopped by a signal (run again to resume)" : "",
                 outdir_.c_str());
  // A caller that passes `stopped` gets the line even when output is kNone; otherwise it is
  // printed, and only for a write failure, since the line above already mentions a signal.
  if (stopped != nullptr)
    *stopped = StopLine();
  else if (speak && !stopReason_.empty())
    PrintFailureLine(StopLine());
  if (!stopReason_.empty()) return 1;
  // The shell's convention for a process ended by a signal: SIGINT, number 2, gives 130 and
  // SIGTERM, number 15, gives 143.
  if (StopSignal() != 0) return 128 + StopSignal();
  return mapped == total ? 0 : 1;
}
