// mpi_worker.cpp -- a worker rank: registers the pairs rank 0 hands it and sends back each outcome.
#include <mpi.h>

#include <string>
#include <vector>

#include "batch_fail.h"
#include "mpi_batch.h"
#include "mpi_tags.h"
#include "outcome_text.h"
#include "pair_registration.h"

void WorkOnBatch(const BatchOptions &options) {
  std::vector<BatchPair> pairs;
  std::string error;
  // Rank 0 has read the same list; if this rank cannot, rank 0 would wait for it forever.
  if (!LoadBatchList(options.list, options.outdir, &pairs, &error)) {
    std::fprintf(stderr, "%s: %s\n", BatchProgramName(), error.c_str());
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  std::string report;  // empty: the first request
  for (;;) {
    MPI_Send(report.c_str(), static_cast<int>(report.size()), MPI_CHAR, 0, kTagOutcome,
             MPI_COMM_WORLD);
    int index = kNoMorePairs;
    MPI_Recv(&index, 1, MPI_INT, 0, kTagPair, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    if (index < 0 || index >= static_cast<int>(pairs.size())) return;
    report = OutcomeToText(index, RegisterPair(pairs[index], options.engine));
  }
}
