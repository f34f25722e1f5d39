// batch_arguments.h -- the batch programs' command line: the list, the output folder, --force and pairalign's engine options.
#ifndef PAIRREG_TOOLS_BATCH_ARGUMENTS_H
#define PAIRREG_TOOLS_BATCH_ARGUMENTS_H

#include <string>

#include "batch_options.h"

// Reads the command line of `program`; prints the help or the version and
// exits 0 for --help or --version, and exits with the usage error's two
// lines and status 2 on anything it cannot use.
BatchOptions ParseBatchArguments(const char *program, int argc, char **argv);

// The same without ending the process: -1 with `options` filled to run,
// else the status to exit with (0 after --help or --version, 2 for a bad
// command line).
// The help, followed by `usageNote`, or the usage error is printed
// only when `speak`, so that many processes reading one command line can
// leave it to one of them.
int ReadBatchArguments(const char *program, int argc, char **argv, bool speak,
                       const std::string &usageNote, BatchOptions *options);

#endif  // PAIRREG_TOOLS_BATCH_ARGUMENTS_H
