// picture_message.h -- the picture writers' one-line failure messages: the warp library's, with a bound on quoted paths.
#ifndef PAIRREG_PICTURE_MESSAGE_H
#define PAIRREG_PICTURE_MESSAGE_H

#include "warp_message.h"

namespace pictures {

// Paths are quoted with "%.*s", kShownPath, so that the longest still
// leaves room for the rest of a line.
constexpr int kShownPath = 3900;

// Writes the printf-style line into `error` (4096 bytes, always ending in a
// line feed) and returns 0, so that a failure path reads
// `return Fail(error, ...)`.
using warp::Fail;

}  // namespace pictures

#endif  // PAIRREG_PICTURE_MESSAGE_H
