// mpi_tags.h -- the messages between the ranks of pairreg_batch_mpi and pairreg_stack_mpi.
#ifndef PAIRREG_BATCH_MPI_TAGS_H
#define PAIRREG_BATCH_MPI_TAGS_H

// Worker to rank 0: text, empty when asking for the first pair, else the
// outcome of the last one (OutcomeToText); either way it asks for another.
constexpr int kTagOutcome = 1;
// Rank 0 to worker: the pair to register (PairToText), or empty text when
// there is none left.
constexpr int kTagPair = 2;
// Worker to rank 0, empty, every heartbeat interval while it registers a
// pair or works on a stage's item.
constexpr int kTagAlive = 3;
// Rank 0 to worker: a stage's name, a newline and its context; empty when
// there are no more stages.
constexpr int kTagStage = 4;
// Worker to rank 0: empty when asking for a stage's first item, else the
// item's number, a newline and its result; either way it asks for another.
constexpr int kTagResult = 5;
// Rank 0 to worker: the number of the item to do, or empty text when the
// stage has none left.
constexpr int kTagItem = 6;

#endif  // PAIRREG_BATCH_MPI_TAGS_H
