// bitmap_raster.h -- row and raster sizes of one-bit bitmaps, checked before anything is allocated.
#ifndef PICFILE_BITMAP_RASTER_H
#define PICFILE_BITMAP_RASTER_H

namespace picfile {

// Bytes of one bitmap row of `width` pixels, (width + 7) / 8, formed
// without the sum so that a width near INT_MAX cannot overflow.
inline int BitmapRowBytes(int width) { return width / 8 + (width % 8 != 0); }

// Stores height * BitmapRowBytes(width) in `bytes` and returns 1 when both
// sizes are non-negative and the raster size fits an int; otherwise returns
// 0 after writing "Bitmap %s has an unsupported size (%lld x %lld pixels)\n".
int CheckedRasterBytes(long long width, long long height, const char *filename,
                       int &bytes, char *error);

}  // namespace picfile

#endif  // PICFILE_BITMAP_RASTER_H
