// mpi_alive.h -- a worker's long task done on a second thread while its first, the only one using MPI, tells rank 0 it is alive.
#ifndef PAIRREG_BATCH_MPI_ALIVE_H
#define PAIRREG_BATCH_MPI_ALIVE_H

#include <chrono>
#include <future>
#include <string>

#include "mpi_tags.h"
#include "mpi_text.h"

template <typename Task>
auto WhileTellingAlive(const Task &task, double interval) {
  auto result = std::async(std::launch::async, task);
  while (result.wait_for(std::chrono::duration<double>(interval)) != std::future_status::ready)
    SendText(std::string(), 0, kTagAlive);
  return result.get();
}

#endif  // PAIRREG_BATCH_MPI_ALIVE_H
