// batch_fail.h -- how a batch program gives up before its first pair: one line on standard error, exit status 1.
#ifndef PAIRREG_BATCH_FAIL_H
#define PAIRREG_BATCH_FAIL_H

#include <string>

// The name the messages start with ("pairreg_batch" unless set).
void SetBatchProgramName(const char *name);
const char *BatchProgramName();

// Prints "<program>: <what>" and a line end on standard error and exits 1.
[[noreturn]] void BatchFail(const std::string &what);

#endif  // PAIRREG_BATCH_FAIL_H
