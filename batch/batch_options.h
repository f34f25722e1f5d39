// batch_options.h -- what a batch run was asked to do: the list, the output folder, --force and the engine options.
#ifndef PAIRREG_BATCH_OPTIONS_H
#define PAIRREG_BATCH_OPTIONS_H

#include <string>

#include "engine_call.h"

struct BatchOptions {
  EngineOptions engine;         // --search, --engine, --threads, as pairalign
  bool force = false;           // register pairs whose map already exists again
  std::string list, outdir;     // LIST OUTDIR
};

#endif  // PAIRREG_BATCH_OPTIONS_H
