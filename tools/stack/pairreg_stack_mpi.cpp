// pairreg_stack_mpi.cpp -- pairreg_stack over MPI: started with mpirun -n N, rank 0 runs the stack and shares its pair registrations out; the same maps as the serial run.
#include <memory>

#include <pairreg/meshalign.h>

#include "batch_fail.h"
#include "mpi_batch.h"
#include "mpi_program.h"
#include "stack_arguments.h"
#include "stack_gray.h"
#include "stack_run.h"

namespace {

// Rank 0's part. The workers wait for their first pair through the
// pre-alignment; a run that ends before the pairs releases them.
int Lead(const StackOptions &options, int ranks, const Heartbeat &heartbeat) {
  std::unique_ptr<StackRun> run;
  std::unique_ptr<BatchSession> session;
  try {
    run = std::make_unique<StackRun>(options, ProgressOutput::kLines);
    session = run->OpenPairs();
  } catch (const BatchStartFailure &failure) {
    PrintFailureLine(failure.what);
    ReleaseWorkers(ranks);
    return 1;
  }
  const int pairStatus = CoordinateSession(session.get(), ranks, heartbeat);
  std::string error;
  const int status = run->Complete(*session, pairStatus, &error);
  if (!error.empty()) PrintFailureLine(error);
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  const char *const name = "pairreg_stack_mpi";
  StackOptions options;
  MpiProgram program;
  program.name = name;
  program.readArguments = [&](bool speak) {
    return ReadStackArguments(
        name, argc, argv, speak,
        MpiUsageNote("Over MPI, rank 0 pre-aligns, hands the pairs out, solves and writes; it\n"
                     "registers pairs itself too.\n"),
        &options);
  };
  program.lead = [&](int ranks, const Heartbeat &heartbeat) {
    if (options.engine.device) GPUInit();
    return Lead(options, ranks, heartbeat);
  };
  program.work = [&](const Heartbeat &heartbeat) {
    if (options.engine.device) GPUInit();
    // The workers read the pairs as rank 0 does, through the stack's one
    // mapping; where they cannot choose it, rank 0 cannot either and ends
    // the run before any pair.
    EngineOptions engine = options.engine;
    StackPairsRange(options, &engine.range);
    WorkOnBatch(engine, heartbeat.interval);
  };
  return RunMpiProgram(argc, argv, program);
}
