// bitmap_region.cpp -- copies a resolved region out of a whole bitmap, bytewise where the columns line up.
#include "bitmap_region.h"

#include <cstddef>
#include <cstring>

#include "bitmap_raster.h"

namespace picfile {
namespace {

bool BitIsSet(const unsigned char *row, int x) {
  return (row[x / 8] & (0x80 >> (x % 8))) != 0;
}

void SetBit(unsigned char *row, int x) { row[x / 8] |= 0x80 >> (x % 8); }

// Columns x0 .. min(x1, W - 1) of `source` into a cleared `out` row.
void CopyBits(const unsigned char *source, int W, int x0, int x1, unsigned char *out) {
  const int last = x1 < W ? x1 : W - 1;
  for (int x = x0; x <= last; ++x) {
    if (BitIsSet(source, x)) SetBit(out, x - x0);
  }
}

}  // namespace

void CopyBitmapRegion(const unsigned char *whole, int W, int H,
                      const Region &region, unsigned char *out) {
  const std::size_t R = BitmapRowBytes(W);
  const std::size_t r = BitmapRowBytes(region.width);
  const bool bytewise = region.x1 < W && region.x0 % 8 == 0;
  // Counted by output row: y1 may be INT_MAX, so y itself never steps past it.
  for (int i = 0; i < region.height; ++i, out += r) {
    const int y = region.y0 + i;
    if (y >= H) {
      std::memset(out, 0, r);
      continue;
    }
    const unsigned char *source = whole + static_cast<std::size_t>(y) * R;
    if (bytewise) {
      std::memcpy(out, source + region.x0 / 8, r);
    } else {
      std::memset(out, 0, r);
      CopyBits(source, W, region.x0, region.x1, out);
    }
  }
}

}  // namespace picfile
