// pair_record.h -- what a pair's map is made from, as its summary row records it.
#ifndef PAIRREG_BATCH_PAIR_RECORD_H
#define PAIRREG_BATCH_PAIR_RECORD_H

#include <pairreg/anyimage.h>

#include <string>

#include "batch_list.h"
#include "input_record.h"

// "-" when no range was given, else "LO,HI", exactly.
std::string RangeText(const pairreg::GrayRange &range);

// The pair's image, reference, their masks and the initial map, by
// fingerprint, and the gray range. The search and the scale are the
// summary's search column.
InputRecord PairInputs(const BatchPair &pair, const pairreg::GrayRange &range,
                       FingerprintCache *files);

#endif  // PAIRREG_BATCH_PAIR_RECORD_H
