// pair_outcome.cpp -- the status names of the summary.
#include "pair_outcome.h"

// Turns a status into its summary word and back. The way back compares with StatusName's own
// words, so the two directions cannot drift apart.
const char *StatusName(PairStatus status) {
  switch (status) {
    case PairStatus::kPending: return "pending";
    case PairStatus::kRegistered: return "registered";
    case PairStatus::kKept: return "kept";
    case PairStatus::kFailed: return "failed";
  }
  return "pending";
}

PairStatus StatusNamed(const std::string &name) {
  for (PairStatus status : {PairStatus::kRegistered, PairStatus::kKept, PairStatus::kFailed})
    if (name == StatusName(status)) return status;
  return PairStatus::kPending;
}
