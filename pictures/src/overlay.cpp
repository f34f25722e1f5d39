// overlay.cpp -- WriteOverlayPng: the reference in green, the warped image in magenta, before and after, with their meshes.
#include <pairreg/pictures.h>

#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "drawing.h"
#include "picture_checks.h"
#include "picture_message.h"
#include "picture_scale.h"
#include "png_file.h"
#include "rgb_picture.h"

namespace pictures {
namespace {

constexpr Rgb kMeshColour{255, 240, 96};
constexpr Rgb kSeparatorColour{255, 255, 255};

// Reference in green, warped moving image in red and blue: where the two
// agree the sum is grey, where they do not one hue or the other shows.
void FillPanel(RgbPicture &panel, const std::vector<unsigned char> &reference,
               const std::vector<unsigned char> &warped) {
  const int side = panel.width();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::size_t index = static_cast<std::size_t>(y) * side + x;
      panel.Set(x, y, {warped[index], reference[index], warped[index]});
    }
}

// Closer mesh lines would hide the image they are drawn over.
constexpr double kMinMeshSpacing = 16.0;

// Every how many node rows and columns a line is drawn, so that lines lie
// at least kMinMeshSpacing picture pixels apart.
int MeshStride(const MapGrid &map, int factor) {
  const double spacing = std::ldexp(1.0, map.level) / factor;
  int stride = 1;
  while (stride * spacing < kMinMeshSpacing && stride < map.width + map.height) stride *= 2;
  return stride;
}

// The map's nodes where they land in the reference, joined along rows and
// columns, in a panel shrunk by `factor`; a thinned mesh still follows
// every node along the lines it keeps.
void DrawMesh(RgbPicture &panel, const MapGrid &map, int factor) {
  const double spacing = std::ldexp(1.0, map.level);
  const int stride = MeshStride(map, factor);
  auto at = [&](int i, int j) {
    const MapElement &node = map.nodes[static_cast<std::size_t>(j) * map.width + i];
    return ShrunkPosition(node.x * spacing, node.y * spacing, factor);
  };
  for (int j = 0; j < map.height; ++j)
    for (int i = 0; i < map.width; ++i) {
      if (j % stride == 0 && i + 1 < map.width)
        DrawLine(panel, at(i, j), at(i + 1, j), kMeshColour);
      if (i % stride == 0 && j + 1 < map.height)
        DrawLine(panel, at(i, j), at(i, j + 1), kMeshColour);
    }
}

// One panel: the moving image seen through `map` over the shrunk reference.
int MakePanel(const unsigned char *image, const std::vector<unsigned char> &shrunkReference,
              int size, int factor, const MapGrid &map, RgbPicture &panel, char *error) {
  std::vector<unsigned char> warped(static_cast<std::size_t>(size) * size);
  if (!WarpImage(image, size, size, &map, size, size, 0, warped.data(), error)) return 0;
  FillPanel(panel, shrunkReference, ShrinkGray(warped.data(), size, factor));
  DrawMesh(panel, map, factor);
  return 1;
}

// The panels side by side; their inner edge columns give way to a thin
// light band so that the eye does not read the two as one image.
RgbPicture SideBySide(const RgbPicture &left, const RgbPicture &right) {
  const int side = left.width();
  RgbPicture picture(2 * side, side);
  picture.Paste(left, 0);
  picture.Paste(right, side);
  if (side < 8) return picture;
  for (int y = 0; y < side; ++y) {
    picture.Set(side - 1, y, kSeparatorColour);
    picture.Set(side, y, kSeparatorColour);
  }
  return picture;
}

int WriteOverlay(const char *path, const unsigned char *image, const unsigned char *reference,
                 int size, const MapGrid &before, const MapGrid &after, char *error) {
  const int factor = ShrinkFactor(2 * size);
  const std::vector<unsigned char> shrunkReference = ShrinkGray(reference, size, factor);
  const int side = ShrunkSide(size, factor);
  RgbPicture left(side, side), right(side, side);
  if (!MakePanel(image, shrunkReference, size, factor, before, left, error)) return 0;
  if (!MakePanel(image, shrunkReference, size, factor, after, right, error)) return 0;
  return WritePngWhole(path, SideBySide(left, right), error);
}

}  // namespace
}  // namespace pictures

extern "C" int WriteOverlayPng(const char *path, const unsigned char *image,
                               const unsigned char *reference, int size, const MapGrid *before,
                               const MapGrid *after, char *error) {
  using namespace pictures;
  if (!CheckPicture(path, image, size, error)) return 0;
  if (reference == nullptr) {
    return Fail(error, "No reference given for the picture %.*s\n", kShownPath, path);
  }
  if (!CheckMap(before, "before", 2, error) || !CheckMap(after, "after", 2, error)) return 0;
  try {
    return WriteOverlay(path, image, reference, size, *before, *after, error);
  } catch (const std::bad_alloc &) {
    return Fail(error, "Out of memory for the picture %.*s of a %d x %d pair\n", kShownPath,
                path, size, size);
  }
}
