// message.h -- the one-line failure messages of the file library, bounded to the caller's buffer.
#ifndef PICFILE_MESSAGE_H
#define PICFILE_MESSAGE_H

#include <cstddef>

namespace picfile {

// Callers are promised that 4096 bytes hold any message of the library.
constexpr std::size_t kMessageCapacity = 4096;

// The longest fixed text of a message, numbers included, stays below 128
// bytes; a quoted name is cut to this length so that the line fits. Only
// libjpeg's own text, quoted as well, can be longer; Fail then cuts the line.
constexpr std::size_t kMaxShownName = kMessageCapacity - 128;

// Room for a shortened name and its terminator.
struct ShownName {
  char text[kMaxShownName + 1];
};

// Returns `name` itself when it is short enough to quote, else its first
// characters followed by "..." in `room`.
const char *Shown(const char *name, ShownName &room);

// Writes the printf-style message into `error` (never more than
// kMessageCapacity bytes, always terminated) and returns 0, the library's
// failure result, so that a failure path reads `return Fail(error, ...)`.
int Fail(char *error, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace picfile

#endif  // PICFILE_MESSAGE_H
