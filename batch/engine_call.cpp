// engine_call.cpp -- AlignWithEngine for the device backend this program is built for.
#include <pairreg/meshalign.h>
#include <pairreg/refine.h>

#include "engine_call.h"

float AlignWithEngine(const EngineOptions &engine, int size, const unsigned char *image,
                      const unsigned char *reference, int mapLevel, int mapWidth, int mapHeight,
                      int mapOffsetX, int mapOffsetY, const MapElement *initialMap,
                      MapUpdateCallback callback, void *userData) {
  if (engine.device)
    return GPUAlign(size, size, image, nullptr, size, size, reference, nullptr, mapLevel, mapWidth,
                    mapHeight, mapOffsetX, mapOffsetY, initialMap, callback, userData);
  const AlignChoice choice = {engine.refined ? 1 : 0, engine.threads};
  return AlignPair(&choice, size, size, image, nullptr, size, size, reference, nullptr, mapLevel,
                   mapWidth, mapHeight, mapOffsetX, mapOffsetY, initialMap, callback, userData);
}
