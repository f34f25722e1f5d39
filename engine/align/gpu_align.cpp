// gpu_align.cpp -- GPUAlign: the shared mesh search with its similarity sums evaluated on the device.
#include <pairreg/meshalign.h>

#include "device_evaluator.h"
#include "mesh_alignment.h"

// Passes its arguments on to RunMeshAlignment unchanged and in the same order, adds only the
// evaluator, and returns that call's float as its own result. Nothing is checked here, and C
// linkage keeps the exported name unmangled.
extern "C" float GPUAlign(int imageWidth, int imageHeight, const unsigned char *image,
                          const unsigned char *imageAux, int referenceWidth,
                          int referenceHeight, const unsigned char *reference,
                          const unsigned char *referenceAux, int initialMapLevel,
                          int initialMapWidth, int initialMapHeight, int initialMapOffsetX,
                          int initialMapOffsetY, const MapElement *initialMap,
                          MapUpdateCallback mapCallback, void *userData) {
  // Built anew for each call and destroyed on return, after the search has finished, so no
  // evaluator object carries over between calls.
  pairreg::DeviceEvaluator evaluator;
  return pairreg::RunMeshAlignment(
      imageWidth, imageHeight, image, imageAux, referenceWidth, referenceHeight, reference,
      referenceAux, initialMapLevel, initialMapWidth, initialMapHeight, initialMapOffsetX,
      initialMapOffsetY, initialMap, mapCallback, userData, evaluator);
}
