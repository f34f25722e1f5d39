// stack_arguments.h -- pairreg_stack's command line: the section list, the output folder, the neighbours, pairalign's engine options and the renders.
#ifndef PAIRREG_TOOLS_STACK_ARGUMENTS_H
#define PAIRREG_TOOLS_STACK_ARGUMENTS_H

#include <string>

#include "stack_options.h"

// -1 with `options` filled to run, else the status to exit with (0 after
// --help or --version, 2 for a bad command line). The help, followed by
// `usageNote`, or the usage error is printed only when `speak`.
int ReadStackArguments(const char *program, int argc, char **argv, bool speak,
                       const std::string &usageNote, StackOptions *options);

#endif  // PAIRREG_TOOLS_STACK_ARGUMENTS_H
