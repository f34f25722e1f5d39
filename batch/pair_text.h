// pair_text.h -- a pair of the list with its index as text, for handing it from rank 0 to a worker.
#ifndef PAIRREG_BATCH_PAIR_TEXT_H
#define PAIRREG_BATCH_PAIR_TEXT_H

#include <string>

#include "batch_list.h"

// The index and every name of the pair, each ended by a NUL: the one byte
// no path can hold.
std::string PairToText(int index, const BatchPair &pair);

// The inverse; returns false on text that PairToText did not make.
bool PairFromText(const std::string &text, int *index, BatchPair *pair);

#endif  // PAIRREG_BATCH_PAIR_TEXT_H
