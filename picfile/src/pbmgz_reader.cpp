// pbmgz_reader.cpp -- gzip-compressed PBM bitmaps through zlib's gzip reader, which passes plain files through.
#include <pairreg/picfile.h>

#include <zlib.h>

#include "bitmap_stream.h"
#include "message.h"

namespace {

int ParseGzipHeader(void *handle, char *kind, int *width, int *height, int *maxval) {
  return ReadGZHeader(static_cast<gzFile>(handle), kind, width, height, maxval);
}

long long ReadGzip(void *handle, unsigned char *data, int bytes) {
  // gzread returns -1 on a corrupt stream: fewer than asked, as a short file.
  return gzread(static_cast<gzFile>(handle), data, static_cast<unsigned>(bytes));
}

void CloseGzip(void *handle) { gzclose(static_cast<gzFile>(handle)); }

// Opens `filename` as a bitmap stream; returns false after writing the
// message. A file that cannot be opened must fail here: zlib's reader would
// otherwise hand the header parser a null stream.
bool OpenPbmgz(const char *filename, picfile::BitmapStream &stream, char *error) {
  gzFile file = gzopen(filename, "rb");
  if (file == nullptr) {
    picfile::ShownName room;
    picfile::Fail(error, "Could not open file %s for reading\n",
                  picfile::Shown(filename, room));
    return false;
  }
  stream = picfile::BitmapStream{file, ParseGzipHeader, ReadGzip, CloseGzip, 1032};
  return true;
}

}  // namespace

extern "C" int ReadPbmgzBitmapSize(const char *filename, int *width,
                                   int *height, char *error) {
  picfile::BitmapStream stream;
  if (!OpenPbmgz(filename, stream, error)) return 0;
  return picfile::ReadStreamBitmapSize(stream, filename,
                                       "Mask file not binary pbm: %s\n", width,
                                       height, error);
}

extern "C" int ReadPbmgzBitmap(const char *filename, unsigned char **bitmap,
                               int *width, int *height, char *error) {
  picfile::BitmapStream stream;
  if (!OpenPbmgz(filename, stream, error)) return 0;
  return picfile::ReadStreamBitmap(stream, filename, bitmap, width, height, error);
}
