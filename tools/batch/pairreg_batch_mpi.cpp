// pairreg_batch_mpi.cpp -- pairreg_batch over MPI: started with mpirun -n N, the same maps and summary as the serial batch.
#include <mpi.h>

#include <cstdio>
#include <string>

#include <pairreg/meshalign.h>

#include "batch_fail.h"
#include "batch_arguments.h"
#include "heartbeat.h"
#include "mpi_batch.h"
#include "stop_signals.h"

namespace {

const char kProgram[] = "pairreg_batch_mpi";

std::string UsageNote() {
  const Heartbeat defaults;
  char note[1024];
  std::snprintf(note, sizeof note,
      "Over MPI, rank 0 hands the pairs out. A rank registering a pair tells rank 0\n"
      "every %g s that it is alive (%s=SECONDS); one silent for %g s\n"
      "(%s=SECONDS) is taken for dead: its pair is recorded as failed, and\n"
      "rank 0 names the rank and the pair and ends the job (MPI_Abort, status 1); the\n"
      "next run resumes.\n",
      defaults.interval, kHeartbeatVariable, defaults.limit, kSilenceVariable);
  return note;
}

// Rank 0 alone reports on the command line and reads the heartbeat times,
// then tells every rank whether to run and how often to report. Returns -1
// to run, else the status every rank exits with.
int AgreeOnStart(int rank, int argc, char **argv, BatchOptions *options, Heartbeat *heartbeat) {
  int status = ReadBatchArguments(kProgram, argc, argv, rank == 0, UsageNote(), options);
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

}  // namespace

int main(int argc, char **argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  SetBatchProgramName(kProgram);
  if (provided < MPI_THREAD_FUNNELED) {
    // Rank 0 registers on a second thread while its first one serves the others.
    if (rank == 0) std::fprintf(stderr, "%s: the MPI library offers no threads\n", kProgram);
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  BatchOptions options;
  Heartbeat heartbeat;
  int status = AgreeOnStart(rank, argc, argv, &options, &heartbeat);
  if (status < 0) {
    // Every rank: a first signal must not cut a registration short.
    InstallStopSignals();
    if (options.engine.device) GPUInit();
    status = 0;
    if (rank == 0) status = CoordinateBatch(options, ranks, heartbeat);
    else WorkOnBatch(options.engine, heartbeat.interval);
  }
  // Flushed before the launcher can end the job once every rank has finalised.
  std::fflush(stdout);
  MPI_Finalize();
  return status;
}
