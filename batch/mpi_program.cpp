// mpi_program.cpp -- MPI started and ended the same way for every MPI program of the batch.
#include "mpi_program.h"

#include <mpi.h>

#include <cstdio>

#include "batch_fail.h"
#include "stop_signals.h"

namespace {

// Rank 0 alone reports on the command line and reads the heartbeat times,
// then tells every rank whether to run and how often to report.
int AgreeOnStart(int rank, const MpiProgram &program, Heartbeat *heartbeat) {
  int status = program.readArguments(rank == 0);
  std::string error;
  if (rank == 0 && status < 0 && !HeartbeatFromEnvironment(heartbeat, &error)) {
    std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
    status = 1;
  }
  double shared[3] = {static_cast<double>(status), heartbeat->interval, heartbeat->limit};
  MPI_Bcast(shared, 3, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  heartbeat->interval = shared[1];
  heartbeat->limit = shared[2];
  return shared[0] >= 0 ? static_cast<int>(shared[0]) : status;
}

}  // namespace

int RunMpiProgram(int argc, char **argv, const MpiProgram &program) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  SetBatchProgramName(program.name);
  if (provided < MPI_THREAD_FUNNELED) {
    if (rank == 0) std::fprintf(stderr, "%s: the MPI library offers no threads\n", program.name);
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  Heartbeat heartbeat;
  int status = AgreeOnStart(rank, program, &heartbeat);
  if (status < 0) {
    // Every rank: a first signal must not cut a registration short.
    InstallStopSignals();
    status = 0;
    if (rank == 0) status = program.lead(ranks, heartbeat);
    else program.work(heartbeat);
  }
  // Flushed before the launcher can end the job once every rank has finalised.
  std::fflush(stdout);
  MPI_Finalize();
  return status;
}

std::string MpiUsageNote(const std::string &roles) {
  const Heartbeat defaults;
  char note[1024];
  std::snprintf(note, sizeof note,
                "A rank registering a pair (or doing any other item rank 0 gave it) tells\n"
                "rank 0 every %g s that it is alive (%s=SECONDS); one silent\n"
                "for %g s (%s=SECONDS) is taken for dead: its pair is recorded\n"
                "as failed, and rank 0 names the rank and what it held and ends the job\n"
                "(MPI_Abort, status 1); the next run resumes.\n",
                defaults.interval, kHeartbeatVariable, defaults.limit, kSilenceVariable);
  return roles + note;
}
