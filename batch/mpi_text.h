// mpi_text.h -- text messages between the ranks, of any length.
#ifndef PAIRREG_BATCH_MPI_TEXT_H
#define PAIRREG_BATCH_MPI_TEXT_H

#include <mpi.h>

#include <string>

void SendText(const std::string &text, int rank, int tag);

// Receives the message `status` describes (from a probe).
std::string ReceiveProbedText(const MPI_Status &status);

// The next message from any rank, when one has come: its text, sender and
// tag; false at once when none has.
bool TryReceiveText(std::string *text, int *rank, int *tag);

// Waits for the next message from `rank` with `tag`.
std::string ReceiveText(int rank, int tag);

#endif  // PAIRREG_BATCH_MPI_TEXT_H
