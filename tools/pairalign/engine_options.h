// engine_options.h -- the options pairalign and the batch programs share: the search, the engine, the threads and how images are read, with one set of defaults.
#ifndef PAIRREG_PAIRALIGN_ENGINE_OPTIONS_H
#define PAIRREG_PAIRALIGN_ENGINE_OPTIONS_H

#include <string>

#include "engine_call.h"

// How a tool gives up on its command line: one line, then exit.
using OptionFailure = void (*)(const std::string &what);

// The value of option `name` at argv[*i], given as "--name value" or
// "--name=value" (stepping *i past the value); null when argv[*i] is not
// that option. A missing value goes to `fail`.
const char *OptionValue(const char *name, int argc, char **argv, int *i, OptionFailure fail);

// Takes argv[*i] when it is --search, --engine, --threads, --scale or
// --range and returns true; a value it cannot use goes to `fail`.
bool ParseEngineOption(int argc, char **argv, int *i, EngineOptions *options,
                       OptionFailure fail);

// Once the whole line is read: the device alone means the exact search,
// and the refined search cannot run there (that goes to `fail`).
void SettleEngineOptions(EngineOptions *options, OptionFailure fail);

#endif  // PAIRREG_PAIRALIGN_ENGINE_OPTIONS_H
