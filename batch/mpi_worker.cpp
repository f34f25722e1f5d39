// mpi_worker.cpp -- a worker rank: registers the pairs rank 0 hands it and sends back each outcome.
#include <mpi.h>

#include <cstdio>
#include <string>

#include "batch_fail.h"
#include "mpi_alive.h"
#include "mpi_batch.h"
#include "mpi_hand_out.h"
#include "mpi_tags.h"
#include "mpi_text.h"
#include "outcome_text.h"
#include "pair_registration.h"
#include "pair_text.h"

// Registers pairs for rank 0 until there are none left, sending heartbeats during each
// registration and returning each outcome under the index that came with the pair.
void WorkOnBatch(const EngineOptions &engine, double heartbeatInterval) {
  AskForItems(kTagOutcome, kTagPair, [&](const std::string &text) {
    int index = -1;
    BatchPair pair;
    if (!PairFromText(text, &index, &pair)) {
      std::fprintf(stderr, "%s: rank 0 sent a pair that cannot be read\n", BatchProgramName());
      // Without a readable index no outcome could be reported, so the whole job ends.
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
    return OutcomeToText(
        index, WhileTellingAlive([&] { return RegisterPair(pair, engine); }, heartbeatInterval));
  });
}
