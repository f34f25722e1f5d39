// file_kind.h -- which format a file holds, told by its first bytes.
#ifndef PAIRREG_ANYIMAGE_FILE_KIND_H
#define PAIRREG_ANYIMAGE_FILE_KIND_H

#include <string>

namespace anyimage {

enum class FileKind { kTiff, kPng, kPgm, kJpeg, kPbm, kGzip, kUnknown };

// "" and the kind, or one line naming the file when it cannot be read.
std::string SniffFileKind(const std::string &path, FileKind *kind);

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_FILE_KIND_H
