// block_write.h -- the stdio writers' shared path: a text header, one block of payload, a checked close.
#ifndef PICFILE_BLOCK_WRITE_H
#define PICFILE_BLOCK_WRITE_H

#include <cstddef>

namespace picfile {

// Creates `filename` ("wb"), prints the printf-style header, writes `size`
// bytes of `data` (not read when `size` is 0) as one block and closes the
// file. Returns 1, or 0 after writing a message: `openFailure` (one %s, the
// name) when the file cannot be created, "Could not write to file %s\n" when
// the block is not written whole or the close fails (the close flushes the
// buffered tail, so a full disk may first show there). Header write errors
// are not detected separately; they surface in the block or the close.
int WriteHeaderAndBlock(const char *filename, const char *openFailure,
                        const void *data, std::size_t size, char *error,
                        const char *headerFormat, ...)
    __attribute__((format(printf, 6, 7)));

}  // namespace picfile

#endif  // PICFILE_BLOCK_WRITE_H
