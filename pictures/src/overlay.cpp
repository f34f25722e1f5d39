// overlay.cpp -- WriteOverlayPngOf: the reference in green, the warped image in magenta, before and after, with their meshes.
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
#include "shrunk_map.h"

namespace pictures {
namespace {

constexpr Rgb kMeshColour{255, 240, 96};
constexpr Rgb kSeparatorColour{255, 255, 255};

// Reference in green, warped moving image in red and blue: where the two
// agree the sum is grey, where they do not one hue or the other shows.
void FillPanel(RgbPicture &panel, const GrayImage &reference,
               const std::vector<unsigned char> &warped) {
  for (int y = 0; y < panel.height(); ++y)
    for (int x = 0; x < panel.width(); ++x) {
      const std::size_t index = static_cast<std::size_t>(y) * panel.width() + x;
      panel.Set(x, y, {warped[index], reference.pixels[index], warped[index]});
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

struct GrayView {
  const unsigned char *pixels;
  int width, height;
};

// The moving image seen through `map` at the panel's scale. A shrunk panel
// is warped from the shrunk image through the map restated for it, so that
// no full-size plane is ever made.
int WarpToPanel(const GrayView &moving, const MapGrid &map, int factor, const RgbPicture &panel,
                std::vector<unsigned char> &warped, char *error) {
  warped.resize(static_cast<std::size_t>(panel.width()) * panel.height());
  if (factor == 1) {
    return WarpImage(moving.pixels, moving.width, moving.height, &map, panel.width(),
                     panel.height(), 0, warped.data(), error);
  }
  const ShrunkMap shrunk(map, factor, moving.width, moving.height);
  const MapGrid grid = shrunk.Grid();
  return WarpImage(moving.pixels, moving.width, moving.height, &grid, panel.width(),
                   panel.height(), 0, warped.data(), error);
}

// One panel: the moving image seen through `map` over the shrunk reference.
int MakePanel(const GrayView &moving, const GrayImage &shrunkReference, int factor,
              const MapGrid &map, RgbPicture &panel, char *error) {
  std::vector<unsigned char> warped;
  if (!WarpToPanel(moving, map, factor, panel, warped, error)) return 0;
  FillPanel(panel, shrunkReference, warped);
  DrawMesh(panel, map, factor);
  return 1;
}

// The panels side by side; their inner edge columns give way to a thin
// light band so that the eye does not read the two as one image.
RgbPicture SideBySide(const RgbPicture &left, const RgbPicture &right) {
  const int width = left.width(), height = left.height();
  RgbPicture picture(2 * width, height);
  picture.Paste(left, 0);
  picture.Paste(right, width);
  if (width < 8) return picture;
  for (int y = 0; y < height; ++y) {
    picture.Set(width - 1, y, kSeparatorColour);
    picture.Set(width, y, kSeparatorColour);
  }
  return picture;
}

// Both panels take the reference's frame and one factor keeps the pair of
// them within a screen; the moving image is shrunk by the same factor, once
// for both, so that the map's scale stays one number.
int WriteOverlay(const char *path, const GrayView &image, const GrayView &reference,
                 const MapGrid &before, const MapGrid &after, char *error) {
  const int factor = ShrinkFactor(2 * reference.width, reference.height);
  const GrayImage shrunkReference =
      ShrinkGray(reference.pixels, reference.width, reference.height, factor);
  GrayImage shrunkImage;
  GrayView moving = image;
  if (factor > 1) {
    shrunkImage = ShrinkGray(image.pixels, image.width, image.height, factor);
    moving = {shrunkImage.pixels.data(), shrunkImage.width, shrunkImage.height};
  }
  RgbPicture left(shrunkReference.width, shrunkReference.height);
  RgbPicture right(shrunkReference.width, shrunkReference.height);
  if (!MakePanel(moving, shrunkReference, factor, before, left, error)) return 0;
  if (!MakePanel(moving, shrunkReference, factor, after, right, error)) return 0;
  return WritePngWhole(path, SideBySide(left, right), error);
}

}  // namespace
}  // namespace pictures

extern "C" int WriteOverlayPngOf(const char *path, const unsigned char *image, int imageWidth,
                                 int imageHeight, const unsigned char *reference,
                                 int referenceWidth, int referenceHeight, const MapGrid *before,
                                 const MapGrid *after, char *error) {
  using namespace pictures;
  if (!CheckPath(path, error) ||
      !CheckImage(path, image, imageWidth, imageHeight, "image", error) ||
      !CheckImage(path, reference, referenceWidth, referenceHeight, "reference", error) ||
      !CheckMap(before, "before", 2, error) || !CheckMap(after, "after", 2, error)) {
    return 0;
  }
  try {
    return WriteOverlay(path, {image, imageWidth, imageHeight},
                        {reference, referenceWidth, referenceHeight}, *before, *after, error);
  } catch (const std::bad_alloc &) {
    return Fail(error,
                "Out of memory for the picture %.*s of a %d x %d image on a %d x %d reference\n",
                kShownPath, path, imageWidth, imageHeight, referenceWidth, referenceHeight);
  }
}

extern "C" int WriteOverlayPng(const char *path, const unsigned char *image,
                               const unsigned char *reference, int size, const MapGrid *before,
                               const MapGrid *after, char *error) {
  return WriteOverlayPngOf(path, image, size, size, reference, size, size, before, after, error);
}
