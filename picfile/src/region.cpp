// region.cpp -- the whole-picture test and bound resolution shared by the image and bitmap region steps.
#include "region.h"

#include <climits>

#include "message.h"
#include "size_check.h"

namespace picfile {

bool IsWholePicture(int W, int H, int xmin, int xmax, int ymin, int ymax) {
  return xmin <= 0 && (xmax < 0 || xmax == W - 1) && ymin <= 0 &&
         (ymax < 0 || ymax == H - 1);
}

int ResolveRegion(int W, int H, int xmin, int xmax, int ymin, int ymax,
                  const char *noun, const char *filename, Region &region,
                  char *error) {
  ShownName room;
  region.x0 = xmin >= 0 ? xmin : 0;
  region.x1 = xmax >= 0 ? xmax : W - 1;
  region.y0 = ymin >= 0 ? ymin : 0;
  region.y1 = ymax >= 0 ? ymax : H - 1;
  if (region.x1 < region.x0 || region.y1 < region.y0) {
    return Fail(error,
                "Requested %s subregion (x %d..%d, y %d..%d) of %s is empty\n",
                noun, region.x0, region.x1, region.y0, region.y1,
                Shown(filename, room));
  }
  // Both differences are at most INT_MAX, so the sums are formed in 64 bits.
  const long long width = static_cast<long long>(region.x1) - region.x0 + 1;
  const long long height = static_cast<long long>(region.y1) - region.y0 + 1;
  if (width > INT_MAX || height > INT_MAX ||
      !CheckedProduct(width, height, region.pixels)) {
    return Fail(error,
                "Requested %s subregion (%lld x %lld) of %s is too large\n",
                noun, width, height, Shown(filename, room));
  }
  region.width = static_cast<int>(width);
  region.height = static_cast<int>(height);
  return 1;
}

}  // namespace picfile
