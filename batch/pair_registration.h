// pair_registration.h -- one pair of a batch: checked, registered as pairalign would, and its map written whole.
#ifndef PAIRREG_BATCH_PAIR_REGISTRATION_H
#define PAIRREG_BATCH_PAIR_REGISTRATION_H

#include <string>

#include "batch_list.h"
#include "engine_call.h"
#include "finest_map.h"
#include "pair_loading.h"
#include "pair_outcome.h"

// Reads the pair, checks everything the engine would refuse with an abort,
// seeds the random sequence from the two names and registers it as pairalign
// does (the same map, bit for bit), then writes pair.output whole. Failures
// come back as a failed outcome with one line of reason, exceptions too.
PairOutcome RegisterPair(const BatchPair &pair, const EngineOptions &engine) noexcept;

// Registers a pair LoadPair or CheckLoadedPair passed from the drand48 state
// as it stands, as pairalign does: the finest map restated for the full
// resolution into `map`, or the reason there is none, one line. Throws
// std::bad_alloc when memory runs out.
std::string RegisterLoadedPair(const EngineOptions &engine, const LoadedPair &loaded,
                               FinestMap *map, float *correlation);

#endif  // PAIRREG_BATCH_PAIR_REGISTRATION_H
