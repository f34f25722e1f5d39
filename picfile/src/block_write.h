// block_write.h -- the last step of the stdio writers: one block of payload, then a checked close.
#ifndef PICFILE_BLOCK_WRITE_H
#define PICFILE_BLOCK_WRITE_H

#include <cstddef>
#include <cstdio>

namespace picfile {

// Writes `size` bytes of `data` (not read when `size` is 0) to `file` as one
// block, then closes `file` in any case. Returns true when the block was
// written whole and the close succeeded: the close flushes the buffered
// tail, so a full disk may first show there.
bool WriteBlockAndClose(std::FILE *file, const void *data, std::size_t size);

}  // namespace picfile

#endif  // PICFILE_BLOCK_WRITE_H
