// engine_options.h -- the options pairalign and the batch programs share: the search, the engine, the threads and how images are read, with one set of defaults.
#ifndef PAIRREG_PAIRALIGN_ENGINE_OPTIONS_H
#define PAIRREG_PAIRALIGN_ENGINE_OPTIONS_H

#include <string>

#include "engine_call.h"

// Takes argv[*i] when it is --search, --engine, --threads, --scale or
// --range and returns true; a value it cannot use throws BadArguments.
bool ParseEngineOption(int argc, char **argv, int *i, EngineOptions *options);

// Once the whole line is read: the device alone means the exact search,
// and the refined search cannot run there (that throws BadArguments).
void SettleEngineOptions(EngineOptions *options);

#endif  // PAIRREG_PAIRALIGN_ENGINE_OPTIONS_H
