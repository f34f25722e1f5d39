// bitmap_stream.h -- the PBM header and raster steps shared by the plain and the gzip bitmap readers.
#ifndef PICFILE_BITMAP_STREAM_H
#define PICFILE_BITMAP_STREAM_H

namespace picfile {

// An open bitmap file seen through the calls its reader makes: the header
// parse, one block read for the raster, and close.
struct BitmapStream {
  void *handle;
  // ReadHeader or ReadGZHeader over `handle`.
  int (*parseHeader)(void *handle, char *kind, int *width, int *height,
                     int *maxval);
  // Reads up to `bytes` bytes into `data`; returns how many arrived.
  long long (*read)(void *handle, unsigned char *data, int bytes);
  void (*close)(void *handle);
  // The most raster bytes one byte of the file can become: 1 when stored
  // plain, deflate's 1032 when compressed.
  long long expansion;
};

// Parses a P4 header from `stream` and closes it. Returns 1 with the size,
// or 0 after writing `notPbmFormat` (one %s, the file name) when the header
// is rejected or not of kind '4'.
int ReadStreamBitmapSize(const BitmapStream &stream, const char *filename,
                         const char *notPbmFormat, int *width, int *height,
                         char *error);

// Parses a P4 header and reads the raster from `stream` into a new malloc
// block (never null, even for an empty bitmap) that the caller frees, then
// closes the stream. Returns 1 with the block and size, or 0 with one
// message and nothing allocated.
int ReadStreamBitmap(const BitmapStream &stream, const char *filename,
                     unsigned char **bitmap, int *width, int *height,
                     char *error);

}  // namespace picfile

#endif  // PICFILE_BITMAP_STREAM_H
