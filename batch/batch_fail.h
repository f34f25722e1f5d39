// batch_fail.h -- how a batch program gives up before its first pair: one line on standard error, then status 1.
#ifndef PAIRREG_BATCH_FAIL_H
#define PAIRREG_BATCH_FAIL_H

#include <string>

// The name the messages start with ("pairreg_batch" unless set).
void SetBatchProgramName(const char *name);
const char *BatchProgramName();

// What BatchFail throws once it has said why; the program ends with status
// 1 where it catches it (over MPI, after releasing the other ranks).
struct BatchStartFailure {};

// Prints "<program>: <what>" and a line end on standard error and throws
// BatchStartFailure.
[[noreturn]] void BatchFail(const std::string &what);

#endif  // PAIRREG_BATCH_FAIL_H
