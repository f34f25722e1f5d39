// pair_registration.h -- one pair of a batch: checked, registered as pairalign would, and its map written whole.
#ifndef PAIRREG_BATCH_PAIR_REGISTRATION_H
#define PAIRREG_BATCH_PAIR_REGISTRATION_H

#include <string>

#include <pairreg/map_types.h>

#include "batch_list.h"
#include "pair_outcome.h"

struct EngineChoice {
  bool refined = true;  // the refined search, else the exact one
  bool device = false;  // the exact search on the device
  int threads = 0;      // host threads, 0: one per hardware thread
};

// Whether `path` holds a map that ReadMap accepts.
bool MapReadsBack(const std::string &path);

// Reads the pair, checks everything the engine would refuse with an abort,
// seeds the random sequence from the two names and registers it as pairalign
// does (the same map, bit for bit), then writes pair.output whole. Failures
// come back as a failed outcome with one line of reason.
PairOutcome RegisterPair(const BatchPair &pair, const EngineChoice &engine);

// The engine call: the device's exact search, or AlignPair on the host.
// Defined by each program for the device backend it is built for.
float AlignWithEngine(const EngineChoice &engine, int size, const unsigned char *image,
                      const unsigned char *reference, int mapLevel, int mapWidth, int mapHeight,
                      int mapOffsetX, int mapOffsetY, const MapElement *initialMap,
                      MapUpdateCallback callback, void *userData);

#endif  // PAIRREG_BATCH_PAIR_REGISTRATION_H
