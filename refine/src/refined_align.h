// refined_align.h -- RefinedAlign with a chosen number of host threads.
#ifndef PAIRREG_REFINE_REFINED_ALIGN_H
#define PAIRREG_REFINE_REFINED_ALIGN_H

#include <pairreg/map_types.h>

namespace pairreg {

// RefinedAlign on `threads` threads (0: one per hardware thread).
float RefinedAlignOn(int threads, int imageWidth, int imageHeight, const unsigned char *image,
                     const unsigned char *imageAux, int referenceWidth, int referenceHeight,
                     const unsigned char *reference, const unsigned char *referenceAux,
                     int initialMapLevel, int initialMapWidth, int initialMapHeight,
                     int initialMapOffsetX, int initialMapOffsetY, const MapElement *initialMap,
                     MapUpdateCallback mapCallback, void *userData);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_REFINED_ALIGN_H
