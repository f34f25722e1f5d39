// section_plane.cpp -- cutting and halving the refinement's images with their masks.
#include "section_plane.h"

#include <algorithm>
#include <cstddef>

namespace pairreg {

// Makes owned, tightly packed copies of a borrowed plane, either its top-left corner or a
// half-size version. The mask is carried along only when there is one, so an empty mask still
// means every pixel is usable. The requested corner must lie within the plane, since nothing is
// clipped.
OwnedPlane TopLeft(const PlaneView &plane, int width, int height) {
  OwnedPlane out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  if (plane.mask != nullptr) out.mask.resize(out.pixels.size());
  for (int y = 0; y < height; ++y) {
    const std::size_t from = static_cast<std::size_t>(y) * plane.width;
    const std::size_t to = static_cast<std::size_t>(y) * width;
    std::copy_n(plane.pixels + from, width, out.pixels.begin() + to);
    if (plane.mask != nullptr) std::copy_n(plane.mask + from, width, out.mask.begin() + to);
  }
  return out;
}

OwnedPlane HalfResolution(const PlaneView &plane) {
  OwnedPlane out;
  out.width = plane.width / 2;
  out.height = plane.height / 2;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  if (plane.mask != nullptr) out.mask.resize(out.pixels.size());
  const std::size_t stride = plane.width;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const std::size_t at = 2 * y * stride + 2 * x;
      const std::size_t four[4] = {at, at + 1, at + stride, at + stride + 1};
      const std::size_t to = static_cast<std::size_t>(y) * out.width + x;
      const unsigned char *p = plane.pixels;
      if (plane.mask == nullptr) {
        // Adding 2 before dividing rounds halves up: a sum of 10 gives 3.
        out.pixels[to] =
            static_cast<unsigned char>((p[four[0]] + p[four[1]] + p[four[2]] + p[four[3]] + 2) / 4);
        continue;
      }
      // Values 100, 200, 50, 50 under masks 255, 0, 255, 0 give weight 510 and sum 38250, hence
      // pixel 75 and mask 128.
      unsigned weight = 0, sum = 0;
      for (const std::size_t k : four) {
        weight += plane.mask[k];
        sum += static_cast<unsigned>(p[k]) * plane.mask[k];
      }
      // With all four masked, the zero test avoids dividing by zero, and the mask comes out 0 as
      // well.
      out.pixels[to] = weight == 0 ? 0 : static_cast<unsigned char>((sum + weight / 2) / weight);
      out.mask[to] = static_cast<unsigned char>((weight + 2) / 4);
    }
  return out;
}

}  // namespace pairreg
