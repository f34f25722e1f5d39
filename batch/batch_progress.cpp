// batch_progress.cpp -- counts, rate and time left, drawn as the output allows.
#include "batch_progress.h"

#include <cstdio>

#include "batch_fail.h"

// done_ starts at the settled pairs, so the count shown begins there, and the clock for the rate
// starts with this object.
BatchProgress::BatchProgress(int total, int settled, ProgressOutput output)
    : output_(output),
      total_(total),
      done_(settled),
      start_(std::chrono::steady_clock::now()) {}

// Example: 100 pairs, 40 settled, and 6 registered in 3 minutes read 46/100 done at 2.0 pairs/min,
// with 54 left and so about 27.0 min to go.
std::string BatchProgress::Counts() const {
  const double minutes =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() / 60.0;
  // The rate counts only this run's work: kept pairs cost nothing.
  const double rate = minutes > 0.0 ? (registeredHere_ + failed_) / minutes : 0.0;
  char text[160];
  const int left = total_ - done_;
  // A zero rate, as before the first pair finishes, would divide by zero, so the estimate is left
  // out.
  if (rate > 0.0 && left > 0)
    std::snprintf(text, sizeof text, "%d/%d done, %d failed, %.1f pairs/min, about %.1f min left",
                  done_, total_, failed_, rate, left / rate);
  else
    std::snprintf(text, sizeof text, "%d/%d done, %d failed, %.1f pairs/min", done_, total_,
                  failed_, rate);
  return text;
}

// The counters move before the output is looked at, so they stay right even when nothing is
// printed.
void BatchProgress::PairFinished(const std::string &pair, const PairOutcome &outcome) {
  ++done_;
  if (outcome.status == PairStatus::kFailed) ++failed_;
  if (outcome.status == PairStatus::kRegistered) ++registeredHere_;
  if (output_ == ProgressOutput::kNone) return;
  if (output_ == ProgressOutput::kUpdating) {
    // A failure, or a map made again although it was there, keeps its line.
    if (!outcome.reason.empty())
      std::fprintf(stderr, "\r\033[K%s: %s %s: %s\n", BatchProgramName(), pair.c_str(),
                  StatusName(outcome.status), outcome.reason.c_str());
    // The carriage return and erase sequence replace the line drawn last time. No line end
    // follows, so the next call can overwrite this one, and Finish must close it.
    std::fprintf(stderr, "\r\033[K%s: %s", BatchProgramName(), Counts().c_str());
  } else {
    std::fprintf(stderr, "%s: %s %s%s%s (%s)\n", BatchProgramName(), pair.c_str(),
                StatusName(outcome.status), outcome.reason.empty() ? "" : ": ",
                outcome.reason.c_str(), Counts().c_str());
  }
  std::fflush(stderr);
}

void BatchProgress::Finish() {
  if (output_ == ProgressOutput::kNone) return;
  if (output_ == ProgressOutput::kUpdating) std::fputs("\n", stderr);
  std::fflush(stderr);
}
