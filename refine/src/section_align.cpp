// section_align.cpp -- AlignSectionPair: sections of any size and with masks through the refined search's power-of-two canvas.
#include <pairreg/refine.h>

#include "host_memory.h"
#include "refined_align.h"
#include "section_canvas.h"

// Aligns two sections through AlignPair or, when the choice asks for refinement, through
// RefinedAlignOn, and returns that call's result. The refined route first sizes one canvas for
// both images. Two unmasked images that fill a square canvas go to the search as they are; others
// go as padded copies with masks, and their maps come back through ForwardCropped.
extern "C" float AlignSectionPairReporting(const AlignChoice *choice, const SectionImage *image,
                                           const SectionImage *reference, int initialMapLevel,
                                           int initialMapWidth, int initialMapHeight,
                                           int initialMapOffsetX, int initialMapOffsetY,
                                           const MapElement *initialMap,
                                           MapUpdateCallback mapCallback, void *userData,
                                           KeptMap *kept) {
  using namespace pairreg;
  // This route returns before a canvas is sized, so both images go on at their own sizes, and
  // neither their masks nor `kept` are passed along.
  if (!choice->refined)
    return AlignPair(choice, image->width, image->height, image->pixels, nullptr,
                     reference->width, reference->height, reference->pixels, nullptr,
                     initialMapLevel, initialMapWidth, initialMapHeight, initialMapOffsetX,
                     initialMapOffsetY, initialMap, mapCallback, userData);
  const int threads = choice->threads > 0 ? choice->threads : 0;
  // Where the search ends the process for want of memory, a tool fails the
  // one pair instead.
  const AllocationFailureThrows throwing;
  int width, height;
  // Sides of 1000 x 700 and 900 x 1100 give 1024 by 2048, less than four times apart, so the
  // canvas is 2048 x 2048; a pair of 3000 x 500 keeps 4096 x 512.
  SectionCanvasSize(image, reference, &width, &height);
  // With no padding there is nothing to crop, so the caller's callback goes in directly. A
  // rectangular canvas takes the copying route below even when both images fill it.
  if (width == height && FillsCanvas(*image, width, height) &&
      FillsCanvas(*reference, width, height))
    return RefinedAlignOn(threads, width, height, image->pixels, nullptr, width, height,
                          reference->pixels, nullptr, initialMapLevel, initialMapWidth,
                          initialMapHeight, initialMapOffsetX, initialMapOffsetY, initialMap,
                          mapCallback, userData, nullptr, kept, StopQuestionOf(*choice));
  // Both images keep their pixel frames at the canvas's origin, so the
  // initial map needs no change and the maps only lose their outer nodes.
  const Canvas moving = PlaceOnCanvas(*image, width, height);
  const Canvas fixed = PlaceOnCanvas(*reference, width, height);
  // Maps are cut to the moving image, not the reference: at level 5 a width of 1000 keeps (1000 +
  // 31) / 32 + 1 = 33 nodes across.
  CroppedReport cropped{mapCallback, userData, image->width, image->height};
  const PairExtents extents{image->width, image->height, reference->width, reference->height};
  // The search gets pointers to the locals `moving`, `fixed`, `cropped` and `extents`, which are
  // gone once this function returns.
  return RefinedAlignOn(threads, width, height, moving.pixels.data(), moving.mask.data(), width,
                        height, fixed.pixels.data(), fixed.mask.data(), initialMapLevel,
                        initialMapWidth, initialMapHeight, initialMapOffsetX, initialMapOffsetY,
                        initialMap, &ForwardCropped, &cropped, &extents, kept,
                        StopQuestionOf(*choice));
}

extern "C" float AlignSectionPair(const AlignChoice *choice, const SectionImage *image,
                                  const SectionImage *reference, int initialMapLevel,
                                  int initialMapWidth, int initialMapHeight,
                                  int initialMapOffsetX, int initialMapOffsetY,
                                  const MapElement *initialMap, MapUpdateCallback mapCallback,
                                  void *userData) {
  return AlignSectionPairReporting(choice, image, reference, initialMapLevel, initialMapWidth,
                                   initialMapHeight, initialMapOffsetX, initialMapOffsetY,
                                   initialMap, mapCallback, userData, nullptr);
}
