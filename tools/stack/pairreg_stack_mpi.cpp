// pairreg_stack_mpi.cpp -- pairreg_stack over MPI: started with mpirun -n N, rank 0 runs the stack and shares its pair registrations out; the same maps as the serial run.
#include <mpi.h>

#include <cstdio>
#include <memory>
#include <string>

#include <pairreg/meshalign.h>

#include "batch_fail.h"
#include "heartbeat.h"
#include "mpi_batch.h"
#include "stack_arguments.h"
#include "stack_run.h"
#include "stop_signals.h"

namespace {

const char kProgram[] = "pairreg_stack_mpi";

std::string UsageNote() {
  const Heartbeat defaults;
  char note[1024];
  std::snprintf(note, sizeof note,
      "Over MPI, rank 0 pre-aligns, hands the pairs out, solves and writes; it\n"
      "registers pairs itself too. A rank registering a pair tells rank 0 every %g s\n"
      "that it is alive (%s=SECONDS); one silent for %g s (%s=SECONDS)\n"
      "is taken for dead and the job ends (MPI_Abort, status 1); the next run resumes.\n",
      defaults.interval, kHeartbeatVariable, defaults.limit, kSilenceVariable);
  return note;
}

// Rank 0 alone reports on the command line and reads the heartbeat times,
// then tells every rank whether to run and how often to report. Returns -1
// to run, else the status every rank exits with.
int AgreeOnStart(int rank, int argc, char **argv, StackOptions *options, Heartbeat *heartbeat) {
  int status = ReadStackArguments(kProgram, argc, argv, rank == 0, UsageNote(), options);
  std::string error;
  if (rank == 0 && status < 0 && !HeartbeatFromEnvironment(heartbeat, &error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    status = 1;
  }
  double shared[3] = {static_cast<double>(status), heartbeat->interval, heartbeat->limit};
  MPI_Bcast(shared, 3, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  heartbeat->interval = shared[1];
  heartbeat->limit = shared[2];
  return shared[0] >= 0 ? static_cast<int>(shared[0]) : status;
}

// Rank 0's part. The workers wait for their first pair through the
// pre-alignment; a run that ends before the pairs releases them.
int Lead(const StackOptions &options, int ranks, const Heartbeat &heartbeat) {
  std::unique_ptr<StackRun> run;
  std::unique_ptr<BatchSession> session;
  try {
    run = std::make_unique<StackRun>(options, false);
    session = run->OpenPairs();
  } catch (const BatchStartFailure &) {
    ReleaseWorkers(ranks);
    return 1;
  }
  const int pairStatus = CoordinateSession(session.get(), ranks, heartbeat);
  return run->Complete(*session, pairStatus);
}

}  // namespace

int main(int argc, char **argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  SetBatchProgramName(kProgram);
  if (provided < MPI_THREAD_FUNNELED) {
    if (rank == 0) std::fprintf(stderr, "%s: the MPI library offers no threads\n", kProgram);
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  StackOptions options;
  Heartbeat heartbeat;
  int status = AgreeOnStart(rank, argc, argv, &options, &heartbeat);
  if (status < 0) {
    InstallStopSignals();
    if (options.engine.device) GPUInit();
    status = 0;
    if (rank == 0) status = Lead(options, ranks, heartbeat);
    else WorkOnBatch(options.engine, heartbeat.interval);
  }
  std::fflush(stdout);
  MPI_Finalize();
  return status;
}
