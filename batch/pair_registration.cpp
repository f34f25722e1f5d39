// pair_registration.cpp -- loads, checks, registers and writes one pair, turning every failure into a reason.
#include "pair_registration.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include <pairreg/picfile.h>
#include <pairreg/refine.h>
#include <pairreg/warp.h>

#include "engine_call.h"
#include "map_displacement.h"
#include "pair_checks.h"
#include "pair_inputs.h"

namespace {

// The finest map the aligner hands over: the last one.
struct FinestMap {
  std::vector<MapElement> nodes;
  int level = -1, width = 0, height = 0, offsetX = 0, offsetY = 0;
};

void KeepMap(void *userData, MapElement *map, int level, int width, int height, int offsetX,
             int offsetY) {
  FinestMap &finest = *static_cast<FinestMap *>(userData);
  finest.nodes.assign(map, map + static_cast<std::size_t>(width) * height);
  finest.level = level;
  finest.width = width;
  finest.height = height;
  finest.offsetX = offsetX;
  finest.offsetY = offsetY;
}

// The library's message ends in a line feed; the summary wants one line.
std::string OneLine(const char *message) {
  std::string line = message;
  for (char &c : line)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Everything before the engine call; returns the first reason the pair
// cannot be registered, or "".
std::string Prepare(const BatchPair &pair, Image *image, Image *reference, InitialMap *initial) {
  char error[4096];
  for (const std::string *name : {&pair.image, &pair.reference}) {
    const std::string problem = CheckStorableName(name->c_str());
    if (!problem.empty()) return problem;
  }
  if (!ReadImage(pair.imagePath.c_str(), &image->pixels, &image->width, &image->height, -1, -1,
                 -1, -1, error))
    return "cannot read image " + pair.imagePath + ": " + OneLine(error);
  if (!ReadImage(pair.referencePath.c_str(), &reference->pixels, &reference->width,
                 &reference->height, -1, -1, -1, -1, error))
    return "cannot read image " + pair.referencePath + ": " + OneLine(error);
  std::string problem =
      CheckPairSize(image->width, image->height, reference->width, reference->height);
  if (!problem.empty()) return problem;
  if (!ReadMap(pair.initialMapPath.c_str(), &initial->nodes, &initial->level, &initial->width,
               &initial->height, &initial->offsetX, &initial->offsetY, nullptr, nullptr, error))
    return "cannot read initial map " + pair.initialMapPath + ": " + OneLine(error);
  problem = CheckInitialMap(initial->width, initial->height);
  if (problem.empty()) problem = CheckInitialMapReach(initial->level, initial->offsetX, initial->offsetY);
  if (problem.empty() && !CheckOutputPath(pair.output.c_str(), error))
    problem = "cannot write map " + pair.output + ": " + OneLine(error);
  return problem;
}

PairOutcome Failed(std::string reason) {
  PairOutcome outcome;
  outcome.status = PairStatus::kFailed;
  outcome.reason = std::move(reason);
  return outcome;
}

}  // namespace

bool MapReadsBack(const std::string &path) {
  MapElement *nodes = nullptr;
  int level, width, height, offsetX, offsetY;
  char error[4096];
  const bool read = ReadMap(path.c_str(), &nodes, &level, &width, &height, &offsetX, &offsetY,
                            nullptr, nullptr, error) != 0;
  std::free(nodes);
  return read;
}

PairOutcome RegisterPair(const BatchPair &pair, const EngineOptions &engine) {
  const auto start = std::chrono::steady_clock::now();
  Image image, reference;
  InitialMap initial;
  const std::string problem = Prepare(pair, &image, &reference, &initial);
  if (!problem.empty()) return Failed(problem);

  FinestMap finest;
  SeedPairRandom(pair.image.c_str(), pair.reference.c_str());
  const float correlation =
      AlignWithEngine(engine, image.width, image.pixels, reference.pixels, initial.level,
                      initial.width, initial.height, initial.offsetX, initial.offsetY,
                      initial.nodes, KeepMap, &finest);
  if (finest.level < 0) return Failed("the aligner handed back no map");
  const MapGrid grid{finest.nodes.data(), finest.level, finest.width, finest.height,
                     finest.offsetX, finest.offsetY};
  char error[4096];
  if (!WriteMapWhole(pair.output.c_str(), &grid, pair.image.c_str(), pair.reference.c_str(), error)) {
    PairOutcome outcome = Failed("cannot write map " + pair.output + ": " + OneLine(error));
    outcome.writeFailed = true;
    return outcome;
  }

  PairOutcome outcome;
  outcome.status = PairStatus::kRegistered;
  outcome.correlation = correlation;
  const MapGrid before{initial.nodes, initial.level, initial.width, initial.height,
                       initial.offsetX, initial.offsetY};
  outcome.displacement = RmsNodeDisplacement(grid, before);
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}
