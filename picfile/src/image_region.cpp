// image_region.cpp -- the region step of ReadImage: a clipped, zero-padded copy of part of a decoded image.
#include "image_region.h"

#include <cstdlib>
#include <cstring>

#include "message.h"
#include "region.h"

namespace picfile {
namespace {

// Fills output row `out` (region.width bytes) from source row y.
void CopyRegionRow(const unsigned char *whole, int W, int H, int y,
                   const Region &region, unsigned char *out) {
  const std::size_t w = region.width;
  if (y >= H || region.x0 >= W) {
    std::memset(out, 0, w);
    return;
  }
  const unsigned char *source =
      whole + static_cast<std::size_t>(y) * W + region.x0;
  if (region.x1 < W) {
    std::memcpy(out, source, w);
    return;
  }
  const std::size_t inside = static_cast<std::size_t>(W - region.x0);
  std::memcpy(out, source, inside);
  std::memset(out + inside, 0, w - inside);
}

}  // namespace

int CutImageRegion(unsigned char *whole, int W, int H, int xmin, int xmax,
                   int ymin, int ymax, const char *filename,
                   unsigned char **image, int *width, int *height,
                   char *error) {
  if (IsWholePicture(W, H, xmin, xmax, ymin, ymax)) {
    *image = whole;
    *width = W;
    *height = H;
    return 1;
  }
  Region region;
  if (!ResolveRegion(W, H, xmin, xmax, ymin, ymax, "image", filename, region,
                     error)) {
    std::free(whole);
    return 0;
  }
  auto *block = static_cast<unsigned char *>(std::malloc(region.pixels));
  if (block == nullptr) {
    std::free(whole);
    ShownName room;
    return Fail(error,
                "Could not allocate enough memory for requested image "
                "subregion of %s\n",
                Shown(filename, room));
  }
  unsigned char *out = block;
  // y runs to y1 inclusive; y1 may be INT_MAX, so count rows instead.
  for (int row = 0; row < region.height; ++row, out += region.width) {
    CopyRegionRow(whole, W, H, region.y0 + row, region, out);
  }
  std::free(whole);
  *image = block;
  *width = region.width;
  *height = region.height;
  return 1;
}

}  // namespace picfile
