// engine_call.h -- registering one square pair with the engine the tools' options chose.
#ifndef PAIRREG_BATCH_ENGINE_CALL_H
#define PAIRREG_BATCH_ENGINE_CALL_H

#include <pairreg/map_types.h>

// The search, the engine and the threads a tool was asked for.
struct EngineOptions {
  bool refined = true;   // the refined search (else the exact one)
  bool device = false;   // the search's sums on the device
  int threads = 0;       // host threads, 0: one per hardware thread
  bool searchGiven = false;
};

// The device's exact search, or AlignPair on the host. Compiled into each
// program for the device backend that program is built for.
float AlignWithEngine(const EngineOptions &engine, int size, const unsigned char *image,
                      const unsigned char *reference, int mapLevel, int mapWidth, int mapHeight,
                      int mapOffsetX, int mapOffsetY, const MapElement *initialMap,
                      MapUpdateCallback callback, void *userData);

#endif  // PAIRREG_BATCH_ENGINE_CALL_H
