// pixel_count.h -- image dimensions and pixel counts of a header, checked before anything is handed out or allocated.
#ifndef PICFILE_PIXEL_COUNT_H
#define PICFILE_PIXEL_COUNT_H

namespace picfile {

// Returns 1 when width and height are each between 0 and INT_MAX, so that
// they can be handed out as ints; otherwise returns 0 after writing
// "Image %s has an unsupported size (%lld x %lld pixels)\n".
int CheckedDimensions(long long width, long long height, const char *filename,
                      char *error);

// Stores width * height in `pixels` and returns 1 when both are
// non-negative and the product fits an int; otherwise returns 0 after
// writing the message of CheckedDimensions.
int CheckedPixelCount(long long width, long long height, const char *filename,
                      int &pixels, char *error);

}  // namespace picfile

#endif  // PICFILE_PIXEL_COUNT_H
