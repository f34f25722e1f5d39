// mask_file.h -- writes a demo image's mask as a PBM bitmap, black where registration must not look.
#ifndef PAIRREG_DEMOPAIR_DEMO_FOLDER_H
#define PAIRREG_DEMOPAIR_DEMO_FOLDER_H

#include <string>

namespace demopair {

// `mask` is size x size bytes, 0 unusable; false with one line in `error`.
bool WriteMaskBitmap(const unsigned char *mask, int size, const std::string &path, char *error);

// Creates `path` unless it exists; false with one line in `error`.
bool MakeFolder(const std::string &path, char *error);

// Writes `text` as the whole of the file `path`; false with one line in `error`.
bool WriteTextFile(const std::string &path, const std::string &text, char *error);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_DEMO_FOLDER_H
