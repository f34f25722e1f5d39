// warp_message.h -- the library's one-line failure messages in the caller's 4096-character buffer.
#ifndef PAIRREG_WARP_MESSAGE_H
#define PAIRREG_WARP_MESSAGE_H

namespace warp {

constexpr int kMessageCapacity = 4096;

// Formats one line into `error` (cut to fit, always ending in a line feed)
// and returns 0, so that a failing function can `return Fail(...)`.
int Fail(char *error, const char *format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace warp

#endif  // PAIRREG_WARP_MESSAGE_H
