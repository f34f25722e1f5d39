// file_kind.cpp -- the magic bytes of TIFF, BigTIFF, PNG, PGM, PBM, JPEG and gzip.
#include "file_kind.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace anyimage {
namespace {

// Tells a file's format from its first eight bytes. SniffFileKind reads them and KindOf compares
// them with each known signature through StartsWith, which takes explicit lengths because the TIFF
// signatures contain zero bytes that would end a C string early.
bool StartsWith(const unsigned char *head, std::size_t got, const char *magic, std::size_t length) {
  return got >= length && std::memcmp(head, magic, length) == 0;
}

FileKind KindOf(const unsigned char *head, std::size_t got) {
  // Classic TIFF has 42 after the byte order, BigTIFF 43.
  if (StartsWith(head, got, "II*\0", 4) || StartsWith(head, got, "MM\0*", 4) ||
      StartsWith(head, got, "II+\0", 4) || StartsWith(head, got, "MM\0+", 4)) {
    return FileKind::kTiff;
  }
  if (StartsWith(head, got, "\x89PNG\r\n\x1a\n", 8)) return FileKind::kPng;
  if (StartsWith(head, got, "\xff\xd8\xff", 3)) return FileKind::kJpeg;
  if (StartsWith(head, got, "P5", 2)) return FileKind::kPgm;
  if (StartsWith(head, got, "P4", 2)) return FileKind::kPbm;
  // Gzip is recognised by its wrapper alone; what is compressed inside is not looked at.
  if (StartsWith(head, got, "\x1f\x8b", 2)) return FileKind::kGzip;
  return FileKind::kUnknown;
}

}  // namespace

std::string SniffFileKind(const std::string &path, FileKind *kind) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return path + ": cannot open: " + std::strerror(errno);
  unsigned char head[8] = {};
  // A file shorter than eight bytes is no error here: got limits which signatures can match, so a
  // short one ends as kUnknown.
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  *kind = KindOf(head, got);
  return "";
}

}  // namespace anyimage
