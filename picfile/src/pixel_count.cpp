// pixel_count.cpp -- the pixel count of an image header, checked before anything is allocated or read.
#include "pixel_count.h"

#include "message.h"
#include "size_check.h"

namespace picfile {

int CheckedPixelCount(long long width, long long height, const char *filename,
                      int &pixels, char *error) {
  if (CheckedProduct(width, height, pixels)) return 1;
  ShownName room;
  return Fail(error, "Image %s has an unsupported size (%lld x %lld pixels)\n",
              Shown(filename, room), width, height);
}

}  // namespace picfile
