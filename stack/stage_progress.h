// stage_progress.h -- the stack's stages on standard error: one updating line on a terminal, a line as each stage starts and ends, or nothing.
#ifndef PAIRREG_STACK_STAGE_PROGRESS_H
#define PAIRREG_STACK_STAGE_PROGRESS_H

#include <chrono>
#include <string>

#include "progress_output.h"

class StageProgress {
 public:
  explicit StageProgress(ProgressOutput output) : output_(output) {}
  // A stage of `total` `units` ("sections", "blocks") starts.
  void Begin(const std::string &stage, int total, const std::string &units);
  // `done` of them are done.
  void Step(int done);
  void End();
  // A line of its own between the stages: "<program>: <line>".
  void Say(const std::string &line);

 private:
  void Draw(bool final);

  ProgressOutput output_;
  std::string stage_, units_;
  int total_ = 0, done_ = 0;
  std::chrono::steady_clock::time_point start_;
};

#endif  // PAIRREG_STACK_STAGE_PROGRESS_H
