// mpi_program.h -- the frame of a program started by mpirun: MPI up, the command line judged by rank 0 alone, then rank 0 leads and every other rank works.
#ifndef PAIRREG_BATCH_MPI_PROGRAM_H
#define PAIRREG_BATCH_MPI_PROGRAM_H

#include <functional>
#include <string>

#include "heartbeat.h"

struct MpiProgram {
  const char *name;
  // Reads the command line: -1 to run, else the status every rank exits
  // with. Prints (help, or the one line of failure) only when `speak`.
  std::function<int(bool speak)> readArguments;
  // Rank 0's part; returns the exit status.
  std::function<int(int ranks, const Heartbeat &heartbeat)> lead;
  // Every other rank's part.
  std::function<void(const Heartbeat &heartbeat)> work;
};

// Starts MPI (with threads: rank 0 registers on a second thread while its
// first serves the others), agrees on the command line and the heartbeat
// times, installs the stop signals, runs the parts and finalises. Returns
// this rank's exit status.
int RunMpiProgram(int argc, char **argv, const MpiProgram &program);

// The help's note on ranks and heartbeats, after `roles` (what the ranks do).
std::string MpiUsageNote(const std::string &roles);

#endif  // PAIRREG_BATCH_MPI_PROGRAM_H
