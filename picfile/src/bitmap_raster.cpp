// bitmap_raster.cpp -- the raster size of a bitmap header, checked before anything is allocated or read.
#include "bitmap_raster.h"

#include <climits>

#include "message.h"
#include "size_check.h"

namespace picfile {

int CheckedRasterBytes(long long width, long long height, const char *filename,
                       int &bytes, char *error) {
  if (width >= 0 && width <= INT_MAX &&
      CheckedProduct(height, BitmapRowBytes(static_cast<int>(width)), bytes)) {
    return 1;
  }
  ShownName room;
  return Fail(error, "Bitmap %s has an unsupported size (%lld x %lld pixels)\n",
              Shown(filename, room), width, height);
}

}  // namespace picfile
