// stage_progress.cpp -- counts and time left of the stage in hand.
#include "stage_progress.h"

#include <cstdio>

#include "batch_fail.h"

// Reports one stage at a time as a count with the time left or taken. Begin resets the count and
// the clock that Draw measures from, so it must precede Step and End. Off a terminal, Step only
// records the count.
void StageProgress::Begin(const std::string &stage, int total, const std::string &units) {
  stage_ = stage;
  units_ = units;
  total_ = total;
  done_ = 0;
  start_ = std::chrono::steady_clock::now();
  Draw(false);
}

void StageProgress::Step(int done) {
  done_ = done;
  if (output_ == ProgressOutput::kUpdating) Draw(false);
}

void StageProgress::End() {
  done_ = total_;
  Draw(true);
}

void StageProgress::Say(const std::string &line) {
  if (output_ == ProgressOutput::kNone) return;
  std::fprintf(stderr, "%s: %s\n", BatchProgramName(), line.c_str());
  std::fflush(stderr);
}

void StageProgress::Draw(bool final) {
  if (output_ == ProgressOutput::kNone) return;
  const bool terminal = output_ == ProgressOutput::kUpdating;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // With 30 of 120 done after 10 s, 10 / 30 * 90 gives about 30 s left. At 0 done there is no rate
  // to divide by, so the text stays empty.
  char left[64] = "";
  if (final)
    std::snprintf(left, sizeof left, " in %.1f s", seconds);
  else if (done_ > 0 && done_ < total_)
    std::snprintf(left, sizeof left, ", about %.0f s left", seconds / done_ * (total_ - done_));
  std::fprintf(stderr, "%s%s: %s: %d/%d %s%s%s", terminal ? "\r\033[K" : "", BatchProgramName(),
              stage_.c_str(), done_, total_, units_.c_str(), left,
              terminal && !final ? "" : "\n");
  std::fflush(stderr);
}
