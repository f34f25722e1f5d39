// pairreg_batch.cpp -- registers every pair of a list once, in list order, resuming where an earlier run stopped.
#include <unistd.h>

#include <pairreg/meshalign.h>

#include "batch_fail.h"
#include "batch_arguments.h"
#include "batch_session.h"
#include "stop_signals.h"

namespace {

int Run(const BatchOptions &options) {
  BatchSession session(options, isatty(STDOUT_FILENO) != 0);
  // The device is chosen once, before any device work.
  if (options.engine.device && !session.pending().empty()) GPUInit();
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
  } catch (const BatchStartFailure &) {
    return 1;
  }
}
