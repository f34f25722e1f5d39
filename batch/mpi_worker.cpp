// mpi_worker.cpp -- a worker rank: registers the pairs rank 0 hands it and sends back each outcome.
#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include "batch_fail.h"
#include "mpi_batch.h"
#include "mpi_tags.h"
#include "mpi_text.h"
#include "outcome_text.h"
#include "pair_registration.h"
#include "pair_text.h"

namespace {

// Registers on a second thread while this one, the only one using MPI,
// tells rank 0 every interval that this rank is still at it.
PairOutcome RegisterReporting(const BatchPair &pair, const EngineOptions &engine,
                              double interval) {
  std::future<PairOutcome> outcome =
      std::async(std::launch::async, [&pair, &engine] { return RegisterPair(pair, engine); });
  while (outcome.wait_for(std::chrono::duration<double>(interval)) != std::future_status::ready)
    SendText(std::string(), 0, kTagAlive);
  return outcome.get();
}

}  // namespace

void WorkOnBatch(const EngineOptions &engine, double heartbeatInterval) {
  std::string report;  // empty: the first request
  for (;;) {
    SendText(report, 0, kTagOutcome);
    const std::string text = ReceiveText(0, kTagPair);
    if (text.empty()) return;
    int index = -1;
    BatchPair pair;
    if (!PairFromText(text, &index, &pair)) {
      std::fprintf(stderr, "%s: rank 0 sent a pair that cannot be read\n", BatchProgramName());
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
    report = OutcomeToText(index, RegisterReporting(pair, engine, heartbeatInterval));
  }
}
