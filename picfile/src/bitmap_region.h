// bitmap_region.h -- copies a resolved region out of a whole bitmap, bytewise where the columns line up.
#ifndef PICFILE_BITMAP_REGION_H
#define PICFILE_BITMAP_REGION_H

#include "region.h"

namespace picfile {

// Fills `out` (region.height rows of BitmapRowBytes(region.width) bytes)
// from the W x H bitmap `whole`. Rows at or below H are clear. A row whose
// region starts on a byte boundary (x0 a multiple of 8) and ends inside the
// bitmap (x1 < W) is copied bytewise, so the padding bits after x1 carry
// the source columns that follow; any other row is cleared and its pixels
// copied bit by bit, so its padding and the columns past the right edge
// stay clear.
void CopyBitmapRegion(const unsigned char *whole, int W, int H,
                      const Region &region, unsigned char *out);

}  // namespace picfile

#endif  // PICFILE_BITMAP_REGION_H
