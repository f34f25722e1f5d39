// pairreg_stack_mpi.cpp -- pairreg_stack over MPI: started with mpirun -n N, rank 0 runs the stack and shares every stage's items out, its pair registrations among them; the same outputs as the serial run.
#include <mpi.h>

#include <cstdio>
#include <memory>

#include <pairreg/meshalign.h>

#include "batch_fail.h"
#include "item_text.h"
#include "mpi_batch.h"
#include "mpi_program.h"
#include "mpi_stages.h"
#include "stack_arguments.h"
#include "stack_run.h"
#include "stack_stages.h"

namespace {

// Rank 0's part. The workers wait for the first stage it names; a run that
// ends before or after any releases them.
int Lead(const StackOptions &options, int ranks, const Heartbeat &heartbeat) {
  MpiStageLead stages(ranks, heartbeat);
  std::unique_ptr<StackRun> run;
  std::unique_ptr<BatchSession> session;
  try {
    run = std::make_unique<StackRun>(options, ProgressOutput::kLines, &stages);
    session = run->OpenPairs();
  } catch (const BatchStartFailure &failure) {
    PrintFailureLine(failure.what);
    stages.End();
    return 1;
  }
  stages.Announce(kPairsStage, run->PairsContext());
  const int pairStatus = CoordinateSession(session.get(), ranks, heartbeat);
  std::string error;
  const int status = run->Complete(*session, pairStatus, &error);
  stages.End();
  if (!error.empty()) PrintFailureLine(error);
  return status;
}

// Every other rank reads the list as rank 0 did once rank 0 names a stage,
// and is told the rest (the gray range rank 0 chose among it).
void Work(const StackOptions &options, const Heartbeat &heartbeat) {
  StackInputs inputs;
  bool loaded = false;
  const auto workOf = [&](const std::string &name, const std::string &context) {
    if (!loaded) {
      const std::string error = LoadStackInputs(options, &inputs);
      if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", BatchProgramName(), error.c_str());
        MPI_Abort(MPI_COMM_WORLD, 1);
      }
      loaded = true;
    }
    return StackStageWork(inputs, name, context);
  };
  const auto pairs = [&](const std::string &, const std::string &context) {
    EngineOptions engine = options.engine;
    engine.range = ItemReader(context).Range();
    WorkOnBatch(engine, heartbeat.interval);
  };
  ServeStages(workOf, pairs, heartbeat.interval);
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
        MpiUsageNote("Over MPI, rank 0 hands out the items of every stage (the pre-alignment's\n"
                     "matches, the pairs, their fits, the quality report's sections, the renders\n"
                     "and the OME-Zarr volume's sections) to whichever rank asks and does them\n"
                     "itself too; it solves and writes the report and a BigTIFF volume.\n"),
        &options);
  };
  program.lead = [&](int ranks, const Heartbeat &heartbeat) {
    if (options.engine.device) GPUInit();
    return Lead(options, ranks, heartbeat);
  };
  program.work = [&](const Heartbeat &heartbeat) {
    if (options.engine.device) GPUInit();
    Work(options, heartbeat);
  };
  return RunMpiProgram(argc, argv, program);
}
