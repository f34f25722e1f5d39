// section_canvas.h -- images of any size placed on the power-of-two canvas the search works on, and its maps cut back to each image.
#ifndef PAIRREG_REFINE_SECTION_CANVAS_H
#define PAIRREG_REFINE_SECTION_CANVAS_H

#include <pairreg/map_types.h>
#include <pairreg/refine.h>

#include <vector>

namespace pairreg {

// Whether the image is the whole canvas with no mask: it can go to the
// search as it is.
bool FillsCanvas(const SectionImage &image, int width, int height);

// An image at the canvas's origin, so that its pixel frame is the canvas's
// and maps need no shift. The mask marks the padding unusable beside
// whatever the image's own mask says.
struct Canvas {
  std::vector<unsigned char> pixels, mask;
};
Canvas PlaceOnCanvas(const SectionImage &image, int width, int height);

// A callback that passes each map on cut to the nodes covering an image of
// width x height pixels, so that the caller never sees the padding.
struct CroppedReport {
  MapUpdateCallback callback;
  void *userData;
  int width, height;
};
void ForwardCropped(void *context, MapElement *map, int level, int width, int height,
                    int offsetX, int offsetY);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_SECTION_CANVAS_H
