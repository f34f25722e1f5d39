// bitmap_writer.cpp -- WriteBitmap: a bitmap to a PBM or gzip PBM file, chosen by the name.
#include <pairreg/picfile.h>

#include <strings.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "bitmap_raster.h"
#include "block_write.h"
#include "image_name.h"
#include "message.h"

namespace {

using picfile::Fail;
using picfile::Shown;
using picfile::ShownName;

// The output name: the caller's, with ".pbm" appended when its last path
// component has no '.', in a buffer of this many characters.
constexpr std::size_t kOutputCapacity = 4096;

struct OutputName {
  char text[kOutputCapacity];
};

bool NeedsPbmExtension(const char *name) {
  const char *dot = std::strrchr(name, '.');
  const char *slash = std::strrchr(name, '/');
  return dot == nullptr || (slash != nullptr && dot < slash);
}

// Fills `out` with the output name; returns 0 after writing the message when
// the name is empty or would not fit the buffer.
int MakeOutputName(const char *filename, OutputName &out, char *error) {
  ShownName room;
  if (filename == nullptr || filename[0] == '\0') {
    return Fail(error, "Bitmap filename is too short: %s\n", Shown(filename, room));
  }
  const bool append = NeedsPbmExtension(filename);
  const std::size_t length = std::strlen(filename) + (append ? 4 : 0);
  if (length >= kOutputCapacity) {
    return Fail(error, "Bitmap filename is too long: %s\n", Shown(filename, room));
  }
  std::snprintf(out.text, sizeof out.text, "%s%s", filename, append ? ".pbm" : "");
  return 1;
}

int WritePlain(const char *name, const unsigned char *bitmap, int width,
               int height, int bytes, char *error) {
  return picfile::WriteHeaderAndBlock(
      name, "Could not open file %s for writing\n", bitmap,
      static_cast<std::size_t>(bytes), error, "P4\n%d %d\n", width, height);
}

int WriteGzip(const char *name, const unsigned char *bitmap, int width,
              int height, int bytes, char *error) {
  ShownName room;
  gzFile file = gzopen(name, "wb");
  if (file == nullptr) {
    return Fail(error, "Could not write to file %s\n", Shown(name, room));
  }
  gzprintf(file, "P4\n%d %d\n", width, height);
  const bool written = bytes == 0 || gzwrite(file, bitmap, static_cast<unsigned>(bytes)) == bytes;
  // The close compresses and writes the tail of the stream.
  const bool closed = gzclose(file) == Z_OK;
  if (!written || !closed) {
    return Fail(error, "Could not write to file %s\n", Shown(name, room));
  }
  return 1;
}

}  // namespace

extern "C" int WriteBitmap(const char *filename, const unsigned char *bitmap,
                           int width, int height, int /*compression*/,
                           char *error) {
  OutputName out;
  if (!MakeOutputName(filename, out, error)) return 0;
  const std::size_t length = std::strlen(out.text);
  // Unlike the readers, the writer takes a bare ".pbm" as a PBM name.
  const bool plain = picfile::NameEndsWith(out.text, length, ".pbm", true) ||
                     strcasecmp(out.text, ".pbm") == 0;
  const bool gzip = !plain && picfile::NameEndsWith(out.text, length, ".pbm.gz", true);
  ShownName room;
  if (!plain && !gzip) {
    return Fail(error, "Unrecognized file extension for bitmap file %s\n",
                Shown(out.text, room));
  }
  int bytes = 0;
  if (!picfile::CheckedRasterBytes(width, height, out.text, bytes, error)) return 0;
  if (bitmap == nullptr && bytes > 0) {
    return Fail(error, "No bitmap given for bitmap file %s\n", Shown(out.text, room));
  }
  return plain ? WritePlain(out.text, bitmap, width, height, bytes, error)
               : WriteGzip(out.text, bitmap, width, height, bytes, error);
}
