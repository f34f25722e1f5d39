// pairreg_stack.cpp -- aligns a series of sections into one stack frame on this machine, resuming where an earlier run stopped.
#include <unistd.h>

#include <pairreg/meshalign.h>

#include "batch_fail.h"
#include "stack_arguments.h"
#include "stack_run.h"
#include "stop_signals.h"

namespace {

const char kProgram[] = "pairreg_stack";

int Run(const StackOptions &options) {
  StackRun run(options, isatty(STDOUT_FILENO) != 0);
  const std::unique_ptr<BatchSession> session = run.OpenPairs();
  // The device is chosen once, before any device work.
  if (options.engine.device && !session->pending().empty()) GPUInit();
  for (int index : session->pending()) {
    if (session->Stopping()) break;
    session->Record(index, RegisterPair(session->pairs()[index], session->engine()));
  }
  return run.Complete(*session, session->Finish());
}

}  // namespace

int main(int argc, char **argv) {
  SetBatchProgramName(kProgram);
  StackOptions options;
  const int status = ReadStackArguments(kProgram, argc, argv, true, "", &options);
  if (status >= 0) return status;
  InstallStopSignals();
  try {
    return Run(options);
  } catch (const BatchStartFailure &) {
    return 1;
  }
}
