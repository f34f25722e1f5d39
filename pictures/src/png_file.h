// png_file.h -- writes an RGB picture as a PNG file whole or not at all.
#ifndef PAIRREG_PNG_FILE_H
#define PAIRREG_PNG_FILE_H

#include "rgb_picture.h"

namespace pictures {

// Writes `picture` as an 8-bit RGB PNG through a temporary file beside
// `path` that is renamed into place. Returns 1, or 0 after writing one line
// naming `path` into `error` (4096 bytes); then no file is left behind.
int WritePngWhole(const char *path, const RgbPicture &picture, char *error);

}  // namespace pictures

#endif  // PAIRREG_PNG_FILE_H
