// pairreg_batch.cpp -- registers every pair of a list once, in list order, resuming where an earlier run stopped.
#include "batch_arguments.h"
#include "batch_fail.h"
#include "batch_session.h"
#include "engine_call.h"
#include "stop_signals.h"

namespace {

int Run(const BatchOptions &options) {
  BatchSession session(options, StandardErrorProgress());
  if (!session.pending().empty()) PrepareEngine(options.engine);
  for (int index : session.pending()) {
    if (session.Stopping()) break;
    session.Record(index, RegisterPair(session.pairs()[index], session.engine()));
  }
  return session.Finish();
}

}  // namespace

int main(int argc, char **argv) {
  SetBatchProgramName("pairreg_batch");
  const BatchOptions options = ParseBatchArguments("pairreg_batch", argc, argv);
  InstallStopSignals();
  try {
    return Run(options);
  } catch (const BatchStartFailure &failure) {
    PrintFailureLine(failure.what);
    return 1;
  }
}
