// batch_options.h -- the batch programs' command line: the list, the output folder, --force and pairalign's engine options.
#ifndef PAIRREG_BATCH_OPTIONS_H
#define PAIRREG_BATCH_OPTIONS_H

#include <string>

#include "engine_options.h"

struct BatchOptions {
  EngineOptions engine;         // --search, --engine, --threads, as pairalign
  bool force = false;           // register pairs whose map already exists again
  std::string list, outdir;     // LIST OUTDIR
};

// Reads the command line of `program`; prints the help and exits 0 for
// --help, and fails (status 1, one line) on anything it cannot use.
BatchOptions ParseBatchArguments(const char *program, int argc, char **argv);

#endif  // PAIRREG_BATCH_OPTIONS_H
