// mpi_text.cpp -- a text message is probed first, to learn its length.
#include "mpi_text.h"

// Carries strings between ranks as MPI_CHAR messages, with no length sent separately. Both ways of
// receiving, waiting and polling, probe first and leave the actual receive to ReceiveProbedText.
void SendText(const std::string &text, int rank, int tag) {
  MPI_Send(text.data(), static_cast<int>(text.size()), MPI_CHAR, rank, tag, MPI_COMM_WORLD);
}

std::string ReceiveProbedText(const MPI_Status &status) {
  int length = 0;
  MPI_Get_count(&status, MPI_CHAR, &length);
  std::string text(static_cast<std::size_t>(length), '\0');
  // Source and tag come from the status, not from wildcards, which could match another message of
  // a different length.
  MPI_Recv(text.data(), length, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  return text;
}

std::string ReceiveText(int rank, int tag) {
  MPI_Status status;
  MPI_Probe(rank, tag, MPI_COMM_WORLD, &status);
  return ReceiveProbedText(status);
}

bool TryReceiveText(std::string *text, int *rank, int *tag) {
  int arrived = 0;
  MPI_Status status;
  MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
  if (!arrived) return false;
  *text = ReceiveProbedText(status);
  *rank = status.MPI_SOURCE;
  *tag = status.MPI_TAG;
  return true;
}
