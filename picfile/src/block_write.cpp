// block_write.cpp -- the last step of the stdio writers: one block of payload, then a checked close.
#include "block_write.h"

namespace picfile {

bool WriteBlockAndClose(std::FILE *file, const void *data, std::size_t size) {
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace picfile
