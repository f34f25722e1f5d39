// engine_call.h -- registering one pair with the engine the tools' options chose.
#ifndef PAIRREG_BATCH_ENGINE_CALL_H
#define PAIRREG_BATCH_ENGINE_CALL_H

#include <pairreg/anyimage.h>
#include <pairreg/map_types.h>
#include <pairreg/refine.h>

#include <functional>

// The search, the engine and the threads a tool was asked for.
struct EngineOptions {
  bool refined = true;   // the refined search (else the exact one)
  bool device = false;   // the search's sums on the device
  int threads = 0;       // host threads, 0: one per hardware thread
  bool searchGiven = false;
  int scale = 0;             // register at 1 / 2^scale of the full resolution
  pairreg::GrayRange range;  // the gray values that span 0 .. 255, when given
  // Asked between the refinement's passes when set: true gives the pair up
  // unfinished (see AlignChoice), for an interrupted caller.
  std::function<bool()> shouldStop;
};

// The device's exact search, or AlignSectionPair on the host. Compiled into
// each program for the device backend that program is built for. On the
// host `kept`, when given, learns which map the refined search handed over
// (see AlignSectionPairReporting); the device leaves it as it was.
float AlignWithEngine(const EngineOptions &engine, const SectionImage &image,
                      const SectionImage &reference, int mapLevel, int mapWidth, int mapHeight,
                      int mapOffsetX, int mapOffsetY, const MapElement *initialMap,
                      MapUpdateCallback callback, void *userData, KeptMap *kept = nullptr);

// Chooses the device, when the engine runs on one: once, before any device
// work. Compiled into each program like AlignWithEngine.
void PrepareEngine(const EngineOptions &engine);

#endif  // PAIRREG_BATCH_ENGINE_CALL_H
