// mpi_tags.h -- the messages between the ranks of pairreg_batch_mpi.
#ifndef PAIRREG_BATCH_MPI_TAGS_H
#define PAIRREG_BATCH_MPI_TAGS_H

// Worker to rank 0: text, empty when asking for the first pair, else the
// outcome of the last one (OutcomeToText); either way it asks for another.
constexpr int kTagOutcome = 1;
// Rank 0 to worker: the pair to register (PairToText), or empty text when
// there is none left.
constexpr int kTagPair = 2;
// Worker to rank 0, empty, every heartbeat interval while it registers.
constexpr int kTagAlive = 3;

#endif  // PAIRREG_BATCH_MPI_TAGS_H
