// pair_loading.h -- a pair's images, masks and initial map read and checked the same way by pairalign and the batch, before any long work.
#ifndef PAIRREG_BATCH_PAIR_LOADING_H
#define PAIRREG_BATCH_PAIR_LOADING_H

#include <pairreg/warp.h>

#include <string>
#include <vector>

#include "engine_call.h"
#include "finest_map.h"
#include "pair_inputs.h"

struct PairFiles {
  std::string image, reference;                          // the names a map header stores
  pairreg::ImageInput imagePath, referencePath;  // the files to read, or a caller's samples
  std::string initialMapPath;
  pairreg::ImageInput imageMaskPath, referenceMaskPath;  // empty when there is none
};

struct LoadedPair {
  Section image, reference;  // at the registration's resolution
  InitialMap initial;        // likewise
  int scale = 0;             // the registration works at 1 / 2^scale
  // What the readers noticed but read all the same (a gray level spike that
  // the stretch stepped over), one line each.
  std::vector<std::string> warnings;
};

// How the images are read for a registration with these options.
pairreg::ImageReadOptions ReadOptionsOf(const EngineOptions &engine);

// Reads the pair's files as `engine` says (scale, range) into `pair` and
// checks everything the engine would refuse with an abort or turn into a
// meaningless map. Returns "" or the first reason the pair cannot be
// registered, one line.
std::string LoadPair(const PairFiles &files, const EngineOptions &engine, LoadedPair *pair);

// The checks of LoadPair that follow the reading, for a pair whose images,
// masks and initial map (at full resolution) are already in `pair`: the
// sizes the search takes, and the initial map brought to the working
// resolution and checked. "" or the first reason, one line.
std::string CheckLoadedPair(const EngineOptions &engine, LoadedPair *pair);

// Whether `output` can be written after the registration without replacing
// one of the pair's inputs; `what` names the output in the reason ("map").
std::string CheckPairOutput(const PairFiles &files, const std::string &output, const char *what);

// The map found at the registration's resolution restated for the
// full-resolution image, with the layout a full-resolution registration
// gives (see FullResolutionMap); the map itself at scale 0. Throws
// std::bad_alloc when memory runs out.
FinestMap AtFullResolution(const FinestMap &working, const LoadedPair &pair);

// The initial map as read, before it was brought to the working resolution.
MapGrid InitialAtFullResolution(const LoadedPair &pair);

#endif  // PAIRREG_BATCH_PAIR_LOADING_H
