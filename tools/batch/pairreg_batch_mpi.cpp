// pairreg_batch_mpi.cpp -- pairreg_batch over MPI: started with mpirun -n N, the same maps and summary as the serial batch.
#include <mpi.h>

#include <cstdio>

#include <pairreg/meshalign.h>

#include "batch_fail.h"
#include "batch_arguments.h"
#include "mpi_batch.h"
#include "stop_signals.h"

int main(int argc, char **argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  SetBatchProgramName("pairreg_batch_mpi");
  if (provided < MPI_THREAD_FUNNELED) {
    // Rank 0 registers on a second thread while its first one serves the others.
    if (rank == 0) std::fprintf(stderr, "pairreg_batch_mpi: the MPI library offers no threads\n");
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  const BatchOptions options = ParseBatchArguments("pairreg_batch_mpi", argc, argv);
  // Every rank: a first signal must not cut a registration short.
  InstallStopSignals();
  if (options.engine.device) GPUInit();
  int status = 0;
  if (rank == 0) status = CoordinateBatch(options, ranks);
  else WorkOnBatch(options);
  MPI_Finalize();
  return status;
}
