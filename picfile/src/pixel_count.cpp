// pixel_count.cpp -- image dimensions and pixel counts of a header, checked before anything is handed out or allocated.
#include "pixel_count.h"

#include <climits>

#include "message.h"
#include "size_check.h"

namespace picfile {
namespace {

int UnsupportedSize(long long width, long long height, const char *filename,
                    char *error) {
  ShownName room;
  return Fail(error, "Image %s has an unsupported size (%lld x %lld pixels)\n",
              Shown(filename, room), width, height);
}

}  // namespace

int CheckedDimensions(long long width, long long height, const char *filename,
                      char *error) {
  if (width >= 0 && width <= INT_MAX && height >= 0 && height <= INT_MAX) {
    return 1;
  }
  return UnsupportedSize(width, height, filename, error);
}

int CheckedPixelCount(long long width, long long height, const char *filename,
                      int &pixels, char *error) {
  if (CheckedProduct(width, height, pixels)) return 1;
  return UnsupportedSize(width, height, filename, error);
}

}  // namespace picfile
