// pairreg_stack.cpp -- aligns a series of sections into one stack frame on this machine, resuming where an earlier run stopped.
#include <string>

#include "batch_fail.h"
#include "stack_api.h"
#include "stack_arguments.h"
#include "stop_signals.h"

namespace {
const char kProgram[] = "pairreg_stack";
}  // namespace

int main(int argc, char **argv) {
  SetBatchProgramName(kProgram);
  StackOptions options;
  const int status = ReadStackArguments(kProgram, argc, argv, true, "", &options);
  if (status >= 0) return status;
  InstallStopSignals();
  std::string error;
  const int ran = RunStack(options, true, &error);
  // A stop by a signal is said in the pairs' summary line already.
  if (ran != 0 && StopSignal() == 0) PrintFailureLine(error);
  return ran;
}
