// section_plane.h -- one image of a pair as the refinement reads it: bytes, an optional mask, its own width and height.
#ifndef PAIRREG_REFINE_SECTION_PLANE_H
#define PAIRREG_REFINE_SECTION_PLANE_H

#include <vector>

namespace pairreg {

// Borrowed pixels, row-major, and a mask of the same size (255 usable, 0
// not; null: every pixel usable).
struct PlaneView {
  const unsigned char *pixels = nullptr;
  const unsigned char *mask = nullptr;
  int width = 0, height = 0;
};

struct OwnedPlane {
  std::vector<unsigned char> pixels, mask;  // mask empty: every pixel usable
  int width = 0, height = 0;
  PlaneView View() const {
    return {pixels.data(), mask.empty() ? nullptr : mask.data(), width, height};
  }
};

// The top-left width x height pixels of a plane.
OwnedPlane TopLeft(const PlaneView &plane, int width, int height);

// The plane at half the resolution (odd last rows and columns dropped):
// each pixel the rounded mean of the usable ones of its four, and usable
// as far as they are on the whole.
OwnedPlane HalfResolution(const PlaneView &plane);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_SECTION_PLANE_H
