// pairalign_options.h -- pairalign's command line: the four names, the search, the engine, the masks and the picture.
#ifndef PAIRREG_PAIRALIGN_OPTIONS_H
#define PAIRREG_PAIRALIGN_OPTIONS_H

#include "engine_options.h"

struct PairalignOptions {
  EngineOptions engine;            // --search, --engine, --threads, --scale, --range
  const char *overlay = nullptr;   // --overlay FILE.png, or null
  const char *imageMask = nullptr;      // --mask-image FILE, or null
  const char *referenceMask = nullptr;  // --mask-reference FILE, or null
  const char *names[4] = {};       // IMAGE REFERENCE INITIAL_MAP OUTPUT_MAP
};

// Reads the command line; prints the help or the version and exits 0 for
// --help or --version, and exits with the usage error's two lines and
// status on anything it cannot use.
PairalignOptions ParseArguments(int argc, char **argv);

#endif  // PAIRREG_PAIRALIGN_OPTIONS_H
