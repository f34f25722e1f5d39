// image_region.h -- the region step of ReadImage: a clipped, zero-padded copy of part of a decoded image.
#ifndef PICFILE_IMAGE_REGION_H
#define PICFILE_IMAGE_REGION_H

namespace picfile {

// Takes ownership of `whole`, the W x H image a reader delivered. When the
// bounds ask for the whole image, hands `whole` itself back; otherwise
// copies the resolved region into a new block (rows past the bottom, and
// columns past the right edge, are 0) and frees `whole`. Returns 1 with
// the block and its size, or 0 with a message quoting `filename` (the name
// the caller gave) and nothing left allocated.
int CutImageRegion(unsigned char *whole, int W, int H, int xmin, int xmax,
                   int ymin, int ymax, const char *filename,
                   unsigned char **image, int *width, int *height,
                   char *error);

}  // namespace picfile

#endif  // PICFILE_IMAGE_REGION_H
