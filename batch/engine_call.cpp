// engine_call.cpp -- AlignWithEngine for the device backend this program is built for.
#include <pairreg/meshalign.h>
#include <pairreg/refine.h>

#include "engine_call.h"

namespace {

// Turns the C callback's untyped argument back into the std::function it came from, so the pointer
// must be to exactly that type.
int AskShouldStop(void *question) {
  return (*static_cast<const std::function<bool()> *>(question))() ? 1 : 0;
}

}  // namespace

// The device choice is tested first, so refined, threads and shouldStop have no effect there.
float AlignWithEngine(const EngineOptions &engine, const SectionImage &image,
                      const SectionImage &reference, int mapLevel, int mapWidth, int mapHeight,
                      int mapOffsetX, int mapOffsetY, const MapElement *initialMap,
                      MapUpdateCallback callback, void *userData, KeptMap *kept) {
  // The device runs only the exact search, on the square pairs it takes.
  if (engine.device)
    return GPUAlign(image.width, image.height, image.pixels, nullptr, reference.width,
                    reference.height, reference.pixels, nullptr, mapLevel, mapWidth, mapHeight,
                    mapOffsetX, mapOffsetY, initialMap, callback, userData);
  // An empty shouldStop passes a null callback, so AskShouldStop is not given an empty function to
  // call. The const_cast only fits the untyped field; AskShouldStop reads it as const again. The
  // choice points into `engine`, which must live through the call.
  const AlignChoice choice = {engine.refined ? 1 : 0, engine.threads,
                              engine.shouldStop ? &AskShouldStop : nullptr,
                              const_cast<std::function<bool()> *>(&engine.shouldStop)};
  return AlignSectionPairReporting(&choice, &image, &reference, mapLevel, mapWidth, mapHeight,
                                   mapOffsetX, mapOffsetY, initialMap, callback, userData, kept);
}

void PrepareEngine(const EngineOptions &engine) {
  if (engine.device) GPUInit();
}
