// cpu_align.cpp -- CPUAlign: the shared mesh search over the multi-threaded host evaluator.
#include <pairreg/hostalign.h>

#include "host_evaluator.h"
#include "mesh_alignment.h"

// Runs the whole registration in one call: it creates a host evaluator, passes it with the
// caller's arguments unchanged to RunMeshAlignment, and returns that function's result.
extern "C" float CPUAlign(int imageWidth, int imageHeight,
                          const unsigned char *image,
                          const unsigned char *imageAux, int referenceWidth,
                          int referenceHeight, const unsigned char *reference,
                          const unsigned char *referenceAux,
                          int initialMapLevel, int initialMapWidth,
                          int initialMapHeight, int initialMapOffsetX,
                          int initialMapOffsetY, const MapElement *initialMap,
                          MapUpdateCallback mapCallback, void *userData) {
  // The default thread count of 0 asks for one per hardware thread. The evaluator is local, so
  // each call has its own, and its destructor waits for a running evaluation before its buffers
  // go.
  pairreg::HostEvaluator evaluator;
  return pairreg::RunMeshAlignment(
      imageWidth, imageHeight, image, imageAux, referenceWidth,
      referenceHeight, reference, referenceAux, initialMapLevel,
      initialMapWidth, initialMapHeight, initialMapOffsetX, initialMapOffsetY,
      initialMap, mapCallback, userData, evaluator);
}
