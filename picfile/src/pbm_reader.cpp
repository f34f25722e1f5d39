// pbm_reader.cpp -- plain binary PBM (P4) bitmaps through standard I/O: size from the header, raster in one read.
#include <pairreg/picfile.h>

#include <cstdio>

#include "bitmap_stream.h"
#include "message.h"

namespace {

// Adapts standard I/O to the callbacks of a BitmapStream, so that the stream functions shared with
// the gzip reader can parse the header, read the raster and close the file without knowing its
// type. Both entry points first call OpenPbm, then pass the filled stream on with the caller's
// outputs.
int ParseStdioHeader(void *handle, char *kind, int *width, int *height, int *maxval) {
  return ReadHeader(static_cast<FILE *>(handle), kind, width, height, maxval);
}

long long ReadStdio(void *handle, unsigned char *data, int bytes) {
  // With an item size of 1, fread's result counts bytes: asking for 100 with 60 left gives 60, not
  // an error code.
  return static_cast<long long>(std::fread(data, 1, bytes, static_cast<FILE *>(handle)));
}

void CloseStdio(void *handle) { std::fclose(static_cast<FILE *>(handle)); }

// Opens `filename` as a bitmap stream; returns false after writing the message.
bool OpenPbm(const char *filename, picfile::BitmapStream &stream, char *error) {
  FILE *file = std::fopen(filename, "rb");
  if (file == nullptr) {
    picfile::ShownName room;
    picfile::Fail(error, "Could not open file %s for reading\n",
                  picfile::Shown(filename, room));
    return false;
  }
  // From here the FILE is reached only through the stream; neither entry point closes it directly.
  stream = picfile::BitmapStream{file, ParseStdioHeader, ReadStdio, CloseStdio, 1};
  return true;
}

}  // namespace

extern "C" int ReadPbmBitmapSize(const char *filename, int *width, int *height,
                                 char *error) {
  picfile::BitmapStream stream;
  if (!OpenPbm(filename, stream, error)) return 0;
  return picfile::ReadStreamBitmapSize(stream, filename,
                                       "Bitmap file not binary pbm: %s\n",
                                       width, height, error);
}

extern "C" int ReadPbmBitmap(const char *filename, unsigned char **bitmap,
                             int *width, int *height, char *error) {
  picfile::BitmapStream stream;
  // OpenPbm has already written the message, and no file is open to close.
  if (!OpenPbm(filename, stream, error)) return 0;
  return picfile::ReadStreamBitmap(stream, filename, bitmap, width, height, error);
}
