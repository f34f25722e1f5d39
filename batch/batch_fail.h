// batch_fail.h -- how a batch program gives up before its first pair: one line of reason, said where the failure is caught, then status 1.
#ifndef PAIRREG_BATCH_FAIL_H
#define PAIRREG_BATCH_FAIL_H

#include <string>

// The name the messages start with ("pairreg_batch" unless set).
void SetBatchProgramName(const char *name);
const char *BatchProgramName();

// What BatchFail throws: the one line of reason, which the program prints
// where it catches it and then ends with status 1 (over MPI, after
// releasing the other ranks). A caller in another program keeps the line.
struct BatchStartFailure {
  std::string what;
};

// Throws BatchStartFailure{what}.
[[noreturn]] void BatchFail(const std::string &what);

// Prints "<program>: <line>" and a line end on standard error.
void PrintFailureLine(const std::string &line);

#endif  // PAIRREG_BATCH_FAIL_H
