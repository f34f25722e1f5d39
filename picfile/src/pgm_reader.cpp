// pgm_reader.cpp -- binary PGM (P5): size from the header, pixels in one read.
#include <pairreg/picfile.h>

#include <cstdio>
#include <cstdlib>

#include "file_room.h"
#include "message.h"
#include "pixel_count.h"

namespace {

using picfile::Fail;
using picfile::Shown;
using picfile::ShownName;

// Opens `filename` and parses a P5 header; returns the open stream, or null
// after writing the message.
FILE *OpenPgm(const char *filename, int *width, int *height, char *error) {
  ShownName room;
  FILE *file = std::fopen(filename, "rb");
  if (file == nullptr) {
    Fail(error, "Could not open file %s for reading\n", Shown(filename, room));
    return nullptr;
  }
  char kind = 0;
  int maxval = 0;
  if (!ReadHeader(file, &kind, width, height, &maxval) || kind != '5') {
    std::fclose(file);
    Fail(error, "Image file %s not binary pgm.\n", Shown(filename, room));
    return nullptr;
  }
  return file;
}

}  // namespace

extern "C" int ReadPgmImageSize(const char *filename, int *width, int *height,
                                char *error) {
  FILE *file = OpenPgm(filename, width, height, error);
  if (file == nullptr) return 0;
  std::fclose(file);
  return 1;
}

extern "C" int ReadPgmImage(const char *filename, unsigned char **image,
                            int *width, int *height, char *error) {
  ShownName room;
  int w = 0, h = 0, pixels = 0;
  FILE *file = OpenPgm(filename, &w, &h, error);
  if (file == nullptr) return 0;
  if (!picfile::CheckedPixelCount(w, h, filename, pixels, error)) {
    std::fclose(file);
    return 0;
  }
  // A short file is known to be short before its block is asked for.
  if (!picfile::CanHold(picfile::BytesLeft(file), pixels)) {
    std::fclose(file);
    return Fail(error, "Image file %s apparently truncated.\n",
                Shown(filename, room));
  }
  // One byte more than needed keeps an empty image from asking malloc for 0.
  auto *block = static_cast<unsigned char *>(std::malloc(pixels + 1u));
  if (block == nullptr) {
    std::fclose(file);
    return Fail(error, "Could not allocate enough memory for image in file %s\n",
                Shown(filename, room));
  }
  // One read straight into the caller's block: stdio hands a request this
  // large to the kernel without an intermediate copy.
  const std::size_t got = std::fread(block, 1, pixels, file);
  std::fclose(file);
  if (got < static_cast<std::size_t>(pixels)) {
    std::free(block);
    return Fail(error, "Image file %s apparently truncated.\n",
                Shown(filename, room));
  }
  *image = block;
  *width = w;
  *height = h;
  return 1;
}
