// mpi_tags.h -- the messages between the ranks of pairreg_batch_mpi.
#ifndef PAIRREG_BATCH_MPI_TAGS_H
#define PAIRREG_BATCH_MPI_TAGS_H

// Worker to rank 0: text, empty when asking for the first pair, else the
// outcome of the last one (OutcomeToText); either way it asks for another.
constexpr int kTagOutcome = 1;
// Rank 0 to worker: one int, the index of the pair to register, or
// kNoMorePairs.
constexpr int kTagPair = 2;
constexpr int kNoMorePairs = -1;

#endif  // PAIRREG_BATCH_MPI_TAGS_H
