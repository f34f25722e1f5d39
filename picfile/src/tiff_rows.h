// tiff_rows.h -- a TIFF's rows read one at a time into a block that grows with them, for codecs whose output has no bound.
#ifndef PICFILE_TIFF_ROWS_H
#define PICFILE_TIFF_ROWS_H

#include <tiffio.h>

namespace picfile {

// Reads the `height` rows of `width` bytes of the open 8-bit gray `tiff`
// into a new malloc block of width x height + 1 bytes, grown as rows
// decode: what a header declares is never allocated ahead of the data.
// Returns the block, or null after writing the message of the strip that
// failed ("Read error on input strip number %d in TIFF file %s\n").
unsigned char *ReadRowsAsTheyCome(TIFF *tiff, int width, int height,
                                  const char *filename, char *error);

}  // namespace picfile

#endif  // PICFILE_TIFF_ROWS_H
