// block_write.cpp -- the stdio writers' shared path: a text header, one block of payload, a checked close.
#include "block_write.h"

#include <cstdarg>
#include <cstdio>

#include "message.h"

namespace picfile {

int WriteHeaderAndBlock(const char *filename, const char *openFailure,
                        const void *data, std::size_t size, char *error,
                        const char *headerFormat, ...) {
  ShownName room;
  std::FILE *file = std::fopen(filename, "wb");
  if (file == nullptr) {
    return Fail(error, openFailure, Shown(filename, room));
  }
  std::va_list args;
  va_start(args, headerFormat);
  std::vfprintf(file, headerFormat, args);
  va_end(args);
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    return Fail(error, "Could not write to file %s\n", Shown(filename, room));
  }
  return 1;
}

}  // namespace picfile
