// quiet_tiff.h -- libtiff files opened with handlers of their own, so that libtiff's lines never reach standard error.
#ifndef PICFILE_QUIET_TIFF_H
#define PICFILE_QUIET_TIFF_H

#include <tiffio.h>

namespace picfile {

// TIFFOpen with `mode`, its warnings and errors dropped for this file only:
// the library says what went wrong in its own messages, and other users of
// libtiff in the process keep the handlers they installed.
TIFF *OpenQuietTiff(const char *filename, const char *mode);

}  // namespace picfile

#endif  // PICFILE_QUIET_TIFF_H
