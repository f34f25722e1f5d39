// batch_arguments.h -- the batch programs' command line: the list, the output folder, --force and pairalign's engine options.
#ifndef PAIRREG_TOOLS_BATCH_ARGUMENTS_H
#define PAIRREG_TOOLS_BATCH_ARGUMENTS_H

#include "batch_options.h"

// Reads the command line of `program`; prints the help and exits 0 for
// --help, and fails (status 1, one line) on anything it cannot use.
BatchOptions ParseBatchArguments(const char *program, int argc, char **argv);

#endif  // PAIRREG_TOOLS_BATCH_ARGUMENTS_H
