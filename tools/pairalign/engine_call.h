// engine_call.h -- registering one square pair with the engine the tools' options chose.
#ifndef PAIRREG_PAIRALIGN_ENGINE_CALL_H
#define PAIRREG_PAIRALIGN_ENGINE_CALL_H

#include <pairreg/map_types.h>

#include "engine_options.h"

// The device's exact search, or AlignPair on the host. Compiled into each
// program for the device backend that program is built for.
float AlignWithEngine(const EngineOptions &engine, int size, const unsigned char *image,
                      const unsigned char *reference, int mapLevel, int mapWidth, int mapHeight,
                      int mapOffsetX, int mapOffsetY, const MapElement *initialMap,
                      MapUpdateCallback callback, void *userData);

#endif  // PAIRREG_PAIRALIGN_ENGINE_CALL_H
