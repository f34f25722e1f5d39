// message.cpp -- formats the library's failure lines within the promised 4096 bytes.
#include "message.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace picfile {

const char *Shown(const char *name, ShownName &room) {
  if (name == nullptr) return "(null)";
  const std::size_t length = std::strlen(name);
  if (length <= kMaxShownName) return name;
  const std::size_t kept = kMaxShownName - 3;
  std::memcpy(room.text, name, kept);
  std::memcpy(room.text + kept, "...", 4);
  return room.text;
}

int Fail(char *error, const char *format, ...) {
  if (error == nullptr) return 0;
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(error, kMessageCapacity, format, args);
  va_end(args);
  // Reachable when a caller quotes an unshortened name, or when libjpeg's
  // text (up to JMSG_LENGTH_MAX) pushes a shortened one past the end: keep
  // the line a line, ending in a line feed, rather than leave it cut.
  if (length >= static_cast<int>(kMessageCapacity)) {
    std::memcpy(error + kMessageCapacity - 5, "...\n", 5);
  }
  return 0;
}

}  // namespace picfile
