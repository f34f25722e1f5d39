// finished_map.h -- whether the map already in OUTDIR is this pair's finished map, worth keeping on a re-run.
#ifndef PAIRREG_BATCH_FINISHED_MAP_H
#define PAIRREG_BATCH_FINISHED_MAP_H

#include <string>

#include "batch_list.h"
#include "engine_call.h"

// "" when pair.output is the map the search `engine` names writes for this
// pair: the pair's names in its header, the search's finest level and node
// count for the image's size at the engine's scale, every value finite and
// nothing after the nodes. Otherwise one line saying what is wrong with it.
std::string WhyNotFinished(const BatchPair &pair, const EngineOptions &engine);

#endif  // PAIRREG_BATCH_FINISHED_MAP_H
