// region.h -- the parts of the subregion step that images and bitmaps share: the whole-picture test and bound resolution.
#ifndef PICFILE_REGION_H
#define PICFILE_REGION_H

namespace picfile {

// Inclusive bounds of a wanted region, resolved against a W x H picture.
struct Region {
  int x0, x1, y0, y1;
  int width;   // x1 - x0 + 1, at least 1
  int height;  // y1 - y0 + 1, at least 1
  int pixels;  // width * height, checked to fit an int
};

// True when the bounds ask for the whole W x H picture, which the caller
// then hands back as the reader delivered it, without a copy: xmin <= 0,
// xmax < 0 or W - 1, ymin <= 0, ymax < 0 or H - 1.
bool IsWholePicture(int W, int H, int xmin, int xmax, int ymin, int ymax);

// Resolves the bounds: a negative lower bound becomes 0, a negative upper
// bound W - 1 (H - 1). Returns 1 with `region` filled, or 0 after writing a
// message quoting `filename` when the resolved region is empty (x1 < x0 or
// y1 < y0) or when width * height does not fit an int. `noun` ("image",
// "bitmap") names the picture in those messages. Since a row of a bitmap
// region holds at most `width` bytes, height * rowBytes fits too; compute
// the row bytes without forming width + 7 (width may be INT_MAX).
int ResolveRegion(int W, int H, int xmin, int xmax, int ymin, int ymax,
                  const char *noun, const char *filename, Region &region,
                  char *error);

}  // namespace picfile

#endif  // PICFILE_REGION_H
