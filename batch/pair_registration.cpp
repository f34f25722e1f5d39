// pair_registration.cpp -- loads, checks, registers and writes one pair, turning every failure into a reason.
#include "pair_registration.h"

#include <chrono>

#include <pairreg/picfile.h>
#include <pairreg/refine.h>
#include <pairreg/warp.h>

#include "engine_call.h"
#include "failure_reason.h"
#include "finest_map.h"
#include "map_displacement.h"
#include "pair_checks.h"
#include "pair_loading.h"

namespace {

// The callback RegisterLoadedPair gives the engine; userData must be the FinestMap passed beside
// it, which decides in Keep what to do with each map.
void KeepMap(void *userData, MapElement *map, int level, int width, int height, int offsetX,
             int offsetY) {
  static_cast<FinestMap *>(userData)->Keep(map, level, width, height, offsetX, offsetY);
}

// Everything before the engine call; returns the first reason the pair
// cannot be registered, or "".
std::string Prepare(const BatchPair &pair, const EngineOptions &engine, LoadedPair *loaded) {
  // The exact search ignores masks, as its usage says.
  const bool masks = engine.refined;
  // The initializers follow the member order of PairFiles: two names for the map header, then the
  // paths to read. Empty mask paths mean no mask, so an exact search cannot fail over a mask it
  // would ignore.
  const PairFiles files{pair.image,
                        pair.reference,
                        pair.imagePath,
                        pair.referencePath,
                        pair.initialMapPath,
                        masks ? pair.imageMaskPath : "",
                        masks ? pair.referenceMaskPath : ""};
  std::string problem = LoadPair(files, engine, loaded);
  // Asked only when loading passed, so the first reason is the one reported, and before the engine
  // call, so a refused output costs no registration.
  if (problem.empty()) problem = CheckPairOutput(files, pair.output, "map");
  return problem;
}

// The measurements stay NAN and writeFailed stays false, as PairOutcome starts out; a caller that
// knows more sets it afterwards.
PairOutcome Failed(std::string reason) {
  PairOutcome outcome;
  outcome.status = PairStatus::kFailed;
  outcome.reason = std::move(reason);
  return outcome;
}

PairOutcome RegisterLoaded(const BatchPair &pair, const EngineOptions &engine) {
  const auto start = std::chrono::steady_clock::now();
  LoadedPair loaded;
  const std::string problem = Prepare(pair, engine, &loaded);
  if (!problem.empty()) return Failed(problem);

  FinestMap written;
  float correlation = 0;
  // RegisterLoadedPair takes the random state as it stands, so the seed has to be set here, before
  // it. Seeding from the pair's own names keeps the map independent of the pairs registered
  // earlier.
  SeedPairRandom(pair.image.c_str(), pair.reference.c_str());
  const std::string unusable = RegisterLoadedPair(engine, loaded, &written, &correlation);
  if (!unusable.empty()) return Failed(unusable);
  const MapGrid grid = written.Grid();
  char error[4096];
  if (!WriteMapWhole(pair.output.c_str(), &grid, pair.image.c_str(), pair.reference.c_str(), error)) {
    PairOutcome outcome = Failed("cannot write map " + pair.output + ": " + OneLine(error));
    // Of the failure returns here only this one sets the flag; the earlier ones come before
    // anything is written.
    outcome.writeFailed = true;
    return outcome;
  }

  PairOutcome outcome;
  outcome.status = PairStatus::kRegistered;
  // A registered pair can have a reason too: two warnings "a" and "b" are joined as "a; b".
  for (const std::string &warning : loaded.warnings)
    outcome.reason += (outcome.reason.empty() ? "" : "; ") + warning;
  outcome.correlation = correlation;
  // The grid was already restated for the full resolution, so the initial map is taken at that
  // resolution too; otherwise the distances would compare nodes of different scales.
  outcome.displacement = RmsNodeDisplacement(grid, InitialAtFullResolution(loaded));
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}

}  // namespace

std::string RegisterLoadedPair(const EngineOptions &engine, const LoadedPair &loaded,
                               FinestMap *map, float *correlation) {
  const InitialMap &initial = loaded.initial;
  FinestMap finest;
  *correlation = AlignWithEngine(engine, loaded.image.View(), loaded.reference.View(),
                                 initial.level, initial.width, initial.height, initial.offsetX,
                                 initial.offsetY, initial.nodes, KeepMap, &finest);
  // Nothing was kept, so there are no nodes to check or restate.
  if (finest.Empty()) return "the aligner handed back no map";
  // The check runs on the map at the working resolution, before *map is assigned: a refused result
  // leaves the caller's map as it was, though *correlation is already set.
  const std::string unusable =
      CheckRegistration(*correlation, finest.nodes.data(), static_cast<int>(finest.nodes.size()));
  if (!unusable.empty()) return unusable;
  *map = AtFullResolution(finest, loaded);
  return "";
}

PairOutcome RegisterPair(const BatchPair &pair, const EngineOptions &engine) noexcept {
  // One pair's failure, running out of memory included, is that pair's:
  // the batch goes on with the next.
  try {
    return RegisterLoaded(pair, engine);
  } catch (...) {
    // Called inside the handler because it takes no argument and the exception is current only
    // here.
    return Failed(CurrentFailureReason());
  }
}
