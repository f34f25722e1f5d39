// outcome_text.h -- a pair's outcome as one line of text, for sending it from rank to rank.
#ifndef PAIRREG_BATCH_OUTCOME_TEXT_H
#define PAIRREG_BATCH_OUTCOME_TEXT_H

#include <string>

#include "pair_outcome.h"

// "index status writeFailed correlation displacement seconds reason", numbers exact.
std::string OutcomeToText(int index, const PairOutcome &outcome);

// The inverse; returns false on text that OutcomeToText did not make.
bool OutcomeFromText(const std::string &text, int *index, PairOutcome *outcome);

#endif  // PAIRREG_BATCH_OUTCOME_TEXT_H
