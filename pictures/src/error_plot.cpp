// error_plot.cpp -- WriteErrorPlotPngOf: the dimmed image with an arrow at each true node to where a map puts it.
#include <pairreg/demopair.h>
#include <pairreg/pictures.h>

#include <algorithm>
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

// An error of this many pixels or more is drawn in full red.
constexpr double kRedError = 1.0;

// Green through yellow to red, so that the worst nodes stand out at once.
Rgb ErrorColour(double error) {
  // A distance that is infinite or NaN counts as the worst error and comes out full red.
  const double t = std::isfinite(error) ? std::clamp(error / kRedError, 0.0, 1.0) : 1.0;
  // The factor 510 is twice 255, so red climbs to 255 over the first half of the range and green
  // falls to 0 over the second: an error of 0.25 gives {128, 255, 0}, one of 0.75 gives {255, 128,
  // 0}.
  if (t < 0.5) return {static_cast<unsigned char>(std::lround(510 * t)), 255, 0};
  return {255, static_cast<unsigned char>(std::lround(510 * (1 - t))), 0};
}

// Half brightness leaves the structure readable under the arrows.
RgbPicture DimmedImage(const unsigned char *image, int width, int height, int factor) {
  const GrayImage shrunk = ShrinkGray(image, width, height, factor);
  RgbPicture picture(shrunk.width, shrunk.height);
  for (int y = 0; y < shrunk.height; ++y)
    for (int x = 0; x < shrunk.width; ++x) {
      const unsigned char grey = shrunk.pixels[static_cast<std::size_t>(y) * shrunk.width + x] / 2;
      picture.Set(x, y, {grey, grey, grey});
    }
  return picture;
}

void DrawNodeError(RgbPicture &picture, const MapGrid &truth, const MapGrid &map, int i, int j,
                   double arrowScale, int factor) {
  const double spacing = std::ldexp(1.0, truth.level);
  const MapElement &node = truth.nodes[static_cast<std::size_t>(j) * truth.width + i];
  const double trueX = node.x * spacing, trueY = node.y * spacing;
  double mappedX, mappedY;
  MapPositionAt(map.nodes, map.level, map.width, map.height, map.offsetX, map.offsetY,
                (i + truth.offsetX) * spacing, (j + truth.offsetY) * spacing, &mappedX,
                &mappedY);
  // The colour uses the error in full-size pixels, before `arrowScale` and `factor`, so it means
  // the same at any arrow length or picture size.
  const Rgb colour = ErrorColour(std::hypot(mappedX - trueX, mappedY - trueY));
  const Point from = ShrunkPosition(trueX, trueY, factor);
  // Only the error is magnified, not the position: a true x of 100 mapped to 100.5 with a scale of
  // 20 puts the tip at 110, before shrinking.
  const Point to = ShrunkPosition(trueX + arrowScale * (mappedX - trueX),
                                  trueY + arrowScale * (mappedY - trueY), factor);
  DrawArrow(picture, from, to, colour);
  // A node whose mapped position is not finite gets no arrow, but this mark still shows it in red.
  DrawMark(picture, from, colour);
}

int WritePlot(const char *path, const unsigned char *image, int width, int height,
              const MapGrid &truth, const MapGrid &map, double arrowScale, char *error) {
  // Image and nodes must share this one factor, or the arrows would drift off the structure
  // beneath them.
  const int factor = ShrinkFactor(width, height);
  RgbPicture picture = DimmedImage(image, width, height, factor);
  for (int j = 0; j < truth.height; ++j)
    for (int i = 0; i < truth.width; ++i)
      DrawNodeError(picture, truth, map, i, j, arrowScale, factor);
  return WritePngWhole(path, picture, error);
}

}  // namespace
}  // namespace pictures

extern "C" int WriteErrorPlotPngOf(const char *path, const unsigned char *image, int width,
                                   int height, const MapGrid *truth, const MapGrid *map,
                                   double arrowScale, char *error) {
  using namespace pictures;
  if (!CheckPath(path, error) || !CheckImage(path, image, width, height, "image", error) ||
      !CheckMap(truth, "true", 1, error) || !CheckMap(map, "compared", 2, error)) {
    return 0;
  }
  // Written as a negated comparison so that NaN is refused too; infinity needs the second test.
  if (!(arrowScale > 0.0) || !std::isfinite(arrowScale)) {
    return Fail(error, "The arrow scale must be a positive number, not %g\n", arrowScale);
  }
  // The picture buffers may throw, and an exception must not cross the C interface.
  try {
    return WritePlot(path, image, width, height, *truth, *map, arrowScale, error);
  } catch (const std::bad_alloc &) {
    return Fail(error, "Out of memory for the picture %.*s of a %d x %d image\n", kShownPath,
                path, width, height);
  }
}

extern "C" int WriteErrorPlotPng(const char *path, const unsigned char *image, int size,
                                 const MapGrid *truth, const MapGrid *map, double arrowScale,
                                 char *error) {
  return WriteErrorPlotPngOf(path, image, size, size, truth, map, arrowScale, error);
}
