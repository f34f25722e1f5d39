// failure_reason.h -- a failure as the one line of reason the tools print and the summary stores.
#ifndef PAIRREG_BATCH_FAILURE_REASON_H
#define PAIRREG_BATCH_FAILURE_REASON_H

#include <string>

// `message` with its line ends and tabs turned into spaces, trailing ones
// dropped: the libraries' messages end in a line feed.
std::string OneLine(const char *message);

// The reason of the exception being handled; call only inside a catch.
// "out of memory" for std::bad_alloc.
std::string CurrentFailureReason();

#endif  // PAIRREG_BATCH_FAILURE_REASON_H
