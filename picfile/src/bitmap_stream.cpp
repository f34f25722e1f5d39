// bitmap_stream.cpp -- P4 header check, raster allocation and the one raster read, for plain and gzip bitmaps alike.
#include "bitmap_stream.h"

#include <cstdlib>

#include "bitmap_raster.h"
#include "file_room.h"
#include "message.h"

namespace picfile {
namespace {

// The shared parser also accepts P5 and P6, so a P5 header parses through its maxval and is
// refused only by the kind test. A false result may leave width or height already written, so both
// callers pass locals.
bool ParseP4Header(const BitmapStream &stream, int &width, int &height) {
  char kind = 0;
  int maxval = 0;
  return stream.parseHeader(stream.handle, &kind, &width, &height, &maxval) == 1 &&
         kind == '4';
}

// Everything after a successful header parse; the caller closes the stream.
int ReadRaster(const BitmapStream &stream, const char *filename, int w, int h,
               unsigned char **bitmap, char *error) {
  ShownName room;
  int bytes = 0;
  if (!CheckedRasterBytes(w, h, filename, bytes, error)) return 0;
  const long long length = FileLength(filename);
  // An upper bound that also counts the header's bytes: a 10-byte gzip file can yield at most
  // 10320, so a claim of 20000 fails before malloc. An unknown length stays negative and passes,
  // leaving a shortfall to the read below.
  if (!CanHold(length < 0 ? -1 : length * stream.expansion, bytes)) {
    return Fail(error, "Image file %s apparently truncated.\n", Shown(filename, room));
  }
  // One byte more than needed keeps an empty bitmap from asking malloc for 0.
  auto *block = static_cast<unsigned char *>(std::malloc(bytes + 1u));
  if (block == nullptr) {
    return Fail(error, "Could not allocate enough memory for image in file %s\n",
                Shown(filename, room));
  }
  // The block is still owned here, so a short read frees it; `*bitmap` is set only once the raster
  // is complete.
  if (stream.read(stream.handle, block, bytes) < bytes) {
    std::free(block);
    return Fail(error, "Image file %s apparently truncated.\n", Shown(filename, room));
  }
  *bitmap = block;
  return 1;
}

}  // namespace

int ReadStreamBitmapSize(const BitmapStream &stream, const char *filename,
                         const char *notPbmFormat, int *width, int *height,
                         char *error) {
  int w = 0, h = 0;
  const bool parsed = ParseP4Header(stream, w, h);
  // Closing before the result is tested releases the handle on both outcomes.
  stream.close(stream.handle);
  if (!parsed) {
    ShownName room;
    return Fail(error, notPbmFormat, Shown(filename, room));
  }
  *width = w;
  *height = h;
  return 1;
}

int ReadStreamBitmap(const BitmapStream &stream, const char *filename,
                     unsigned char **bitmap, int *width, int *height,
                     char *error) {
  int w = 0, h = 0;
  int ok = 0;
  if (!ParseP4Header(stream, w, h)) {
    ShownName room;
    Fail(error, "Mask file not binary pbm: %s\n", Shown(filename, room));
  } else {
    ok = ReadRaster(stream, filename, w, h, bitmap, error);
  }
  // The one close for every path, since ReadRaster returns early without closing.
  stream.close(stream.handle);
  if (ok) {
    *width = w;
    *height = h;
  }
  return ok;
}

}  // namespace picfile
