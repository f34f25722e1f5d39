// pairreg_batch_mpi.cpp -- pairreg_batch over MPI: started with mpirun -n N, the same maps and summary as the serial batch.
#include <pairreg/meshalign.h>

#include "batch_arguments.h"
#include "mpi_batch.h"
#include "mpi_program.h"

int main(int argc, char **argv) {
  const char *const name = "pairreg_batch_mpi";
  BatchOptions options;
  MpiProgram program;
  program.name = name;
  program.readArguments = [&](bool speak) {
    return ReadBatchArguments(name, argc, argv, speak,
                              MpiUsageNote("Over MPI, rank 0 hands the pairs out.\n"), &options);
  };
  program.lead = [&](int ranks, const Heartbeat &heartbeat) {
    if (options.engine.device) GPUInit();
    return CoordinateBatch(options, ranks, heartbeat);
  };
  program.work = [&](const Heartbeat &heartbeat) {
    if (options.engine.device) GPUInit();
    WorkOnBatch(options.engine, heartbeat.interval);
  };
  return RunMpiProgram(argc, argv, program);
}
