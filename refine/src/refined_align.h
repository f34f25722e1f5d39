// refined_align.h -- RefinedAlign with a chosen number of host threads.
#ifndef PAIRREG_REFINE_REFINED_ALIGN_H
#define PAIRREG_REFINE_REFINED_ALIGN_H

#include <pairreg/map_types.h>
#include <pairreg/refine.h>

#include <functional>

namespace pairreg {

// Where the images of a canvas pair end: the rest of each canvas is padding.
struct PairExtents {
  int imageWidth, imageHeight, referenceWidth, referenceHeight;
};

// RefinedAlign on `threads` threads (0: one per hardware thread). With
// `extents`, the images are such a canvas pair, a power-of-two square or
// rectangle (see SectionCanvasSize): the refinement works on
// the cells that cover the image and on the reference's own pixels, and
// reports maps over those cells only. With `keptMap`, stores there which map
// it hands over, before it does. `shouldStop`, when set, is asked between
// the refinement's passes, as AlignChoice's.
float RefinedAlignOn(int threads, int imageWidth, int imageHeight, const unsigned char *image,
                     const unsigned char *imageAux, int referenceWidth, int referenceHeight,
                     const unsigned char *reference, const unsigned char *referenceAux,
                     int initialMapLevel, int initialMapWidth, int initialMapHeight,
                     int initialMapOffsetX, int initialMapOffsetY, const MapElement *initialMap,
                     MapUpdateCallback mapCallback, void *userData,
                     const PairExtents *extents = nullptr, KeptMap *keptMap = nullptr,
                     const std::function<bool()> &shouldStop = {});

// AlignChoice's stop question as the refinement asks it (empty when none).
std::function<bool()> StopQuestionOf(const AlignChoice &choice);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_REFINED_ALIGN_H
