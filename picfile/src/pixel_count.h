// pixel_count.h -- the pixel count of an image header, checked before anything is allocated or read.
#ifndef PICFILE_PIXEL_COUNT_H
#define PICFILE_PIXEL_COUNT_H

namespace picfile {

// Stores width * height in `pixels` and returns 1 when both are
// non-negative and the product fits an int; otherwise returns 0 after
// writing "Image %s has an unsupported size (%lld x %lld pixels)\n".
int CheckedPixelCount(long long width, long long height, const char *filename,
                      int &pixels, char *error);

}  // namespace picfile

#endif  // PICFILE_PIXEL_COUNT_H
