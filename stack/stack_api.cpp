// stack_api.cpp -- the stages of a stack run in one process, every failure turned into a status and its line.
#include "stack_api.h"

#include <memory>

#include "batch_fail.h"
#include "engine_call.h"
#include "failure_reason.h"
#include "stack_run.h"

namespace {

int RunStages(const StackOptions &options, ProgressOutput output, std::string *error) {
  StackRun run(options, output);
  const std::unique_ptr<BatchSession> session = run.OpenPairs();
  if (!session->pending().empty()) PrepareEngine(options.engine);
  bool asked = false;
  const int total = static_cast<int>(session->pairs().size());
  int done = total - static_cast<int>(session->pending().size());
  for (int index : session->pending()) {
    asked = options.shouldStop && options.shouldStop();
    if (asked || session->Stopping()) break;
    session->Record(index, RegisterPair(session->pairs()[index], session->engine()));
    if (options.pairDone) options.pairDone(++done, total);
  }
  const int pairStatus = session->Finish(error);
  if (!error->empty()) return pairStatus;
  if (asked) {
    *error = "stopped before every pair was registered, as the caller asked";
    return 1;
  }
  return run.Complete(*session, pairStatus, error);
}

}  // namespace

int RunStack(const StackOptions &options, bool progress, std::string *error) {
  // The progress lines name the stack even when another program runs it.
  SetBatchProgramName("pairreg_stack");
  error->clear();
  try {
    return RunStages(options, progress ? StandardErrorProgress() : ProgressOutput::kNone, error);
  } catch (const BatchStartFailure &failure) {
    *error = failure.what;
  } catch (...) {
    *error = CurrentFailureReason();
  }
  return 1;
}
