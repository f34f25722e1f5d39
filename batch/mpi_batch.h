// mpi_batch.h -- the batch over MPI ranks: rank 0 hands out one pair at a time to whichever rank asks, registers pairs itself
// on a second thread, and records every outcome; the other ranks register what they are given.
#ifndef PAIRREG_BATCH_MPI_BATCH_H
#define PAIRREG_BATCH_MPI_BATCH_H

#include "batch_options.h"
#include "heartbeat.h"

// Rank 0's part; returns the exit status, or ends the job with MPI_Abort
// when a worker stays silent beyond heartbeat.limit. Needs MPI initialised
// with at least MPI_THREAD_FUNNELED: only the calling thread uses MPI.
int CoordinateBatch(const BatchOptions &options, int ranks, const Heartbeat &heartbeat);

// The same for a session another program opened.
class BatchSession;
int CoordinateSession(BatchSession *session, int ranks, const Heartbeat &heartbeat);

// Rank 0's part when it gives up before handing out any pair: every worker
// is told there is nothing to do, so that all ranks end normally.
void ReleaseWorkers(int ranks);

// Every other rank's part: asks for pairs until told to stop, reporting to
// rank 0 every `heartbeatInterval` seconds while it registers one.
void WorkOnBatch(const EngineOptions &engine, double heartbeatInterval);

#endif  // PAIRREG_BATCH_MPI_BATCH_H
