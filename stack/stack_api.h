// stack_api.h -- pairreg_stack's whole run as one call inside another program: nothing printed unless asked, the process never ended, nothing thrown.
#ifndef PAIRREG_STACK_API_H
#define PAIRREG_STACK_API_H

#include <string>

#include "stack_options.h"

// Runs what pairreg_stack SECTIONS OUTDIR [options] runs, serially in this process: the same
// files, maps and report, bit for bit (resume included). Never ends the process and never throws:
// returns 0 when the stack is solved and written, kStackSplitStatus when it is but splits, else the program's exit status with its one line
// of reason in *error (without the program name). `progress` false: nothing is printed on stdout
// or stderr at all. No signal handler is installed: only a caller's InstallStopSignals lets a
// signal stop the pairs.
int RunStack(const StackOptions &options, bool progress, std::string *error);

// The exit status of a run whose stack is solved and written but falls
// apart: no usable pair links some of its pieces (*error says where).
constexpr int kStackSplitStatus = 3;

#endif  // PAIRREG_STACK_API_H
