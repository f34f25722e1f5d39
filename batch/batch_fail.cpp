// batch_fail.cpp -- the batch programs' one failure path before the pairs start.
#include "batch_fail.h"

#include <cstdio>

namespace {
const char *programName = "pairreg_batch";
}  // namespace

void SetBatchProgramName(const char *name) { programName = name; }
const char *BatchProgramName() { return programName; }

void BatchFail(const std::string &what) { throw BatchStartFailure{what}; }

void PrintFailureLine(const std::string &line) {
  std::fprintf(stderr, "%s: %s\n", programName, line.c_str());
}
