// section_canvas.cpp -- the search's canvas: its size, placing images on it, and cutting its maps back to them.
#include "section_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pairreg {

namespace {

constexpr unsigned char kUsable = 255;
constexpr int kSmallestCanvas = 64;
// How many times its rectangle a pair's square must be for the pair to
// work on the rectangle instead.
constexpr int kFarFromSquare = 4;

// The smallest power of two, at least the smallest canvas, over `pixels`.
int PowerOfTwoCanvas(int pixels) {
  int side = kSmallestCanvas;
  while (side < pixels) side *= 2;
  return side;
}

}  // namespace

bool FillsCanvas(const SectionImage &image, int width, int height) {
  return image.width == width && image.height == height && image.mask == nullptr;
}

Canvas PlaceOnCanvas(const SectionImage &image, int width, int height) {
  Canvas canvas;
  const std::size_t area = static_cast<std::size_t>(width) * height;
  canvas.pixels.assign(area, 0);
  canvas.mask.assign(area, 0);
  for (int y = 0; y < image.height; ++y) {
    const std::size_t from = static_cast<std::size_t>(y) * image.width;
    const std::size_t to = static_cast<std::size_t>(y) * width;
    std::memcpy(&canvas.pixels[to], image.pixels + from, image.width);
    if (image.mask != nullptr)
      std::memcpy(&canvas.mask[to], image.mask + from, image.width);
    else
      std::memset(&canvas.mask[to], kUsable, image.width);
  }
  return canvas;
}

void ForwardCropped(void *context, MapElement *map, int level, int width, int height,
                    int offsetX, int offsetY) {
  const CroppedReport &report = *static_cast<const CroppedReport *>(context);
  // At level 4, 100 pixels need (100 + 15) / 16 + 1 = 8 nodes, so a 9-node row keeps its first 8.
  const int across = std::min(width, SectionMapNodes(report.width, level));
  const int down = std::min(height, SectionMapNodes(report.height, level));
  if (across == width && down == height) {
    report.callback(report.userData, map, level, width, height, offsetX, offsetY);
    return;
  }
  // The cut copy is freed on return, so the callback may use its pointer only during the call.
  std::vector<MapElement> cut(static_cast<std::size_t>(across) * down);
  for (int j = 0; j < down; ++j)
    std::copy_n(map + static_cast<std::size_t>(j) * width, across,
                cut.begin() + static_cast<std::ptrdiff_t>(j) * across);
  report.callback(report.userData, cut.data(), level, across, down, offsetX, offsetY);
}

}  // namespace pairreg

extern "C" int SectionMapNodes(int pixels, int level) {
  const int spacing = 1 << level;
  return (pixels + spacing - 1) / spacing + 1;
}

extern "C" void SectionCanvasSize(const SectionImage *image, const SectionImage *reference,
                                  int *width, int *height) {
  const int across = pairreg::PowerOfTwoCanvas(std::max(image->width, reference->width));
  const int down = pairreg::PowerOfTwoCanvas(std::max(image->height, reference->height));
  const int longer = std::max(across, down), shorter = std::min(across, down);
  // Below four times, the square is kept: a pair near square then registers
  // as it always has, and its padding costs at most twice its rectangle.
  const bool farFromSquare = longer / shorter >= pairreg::kFarFromSquare;
  *width = farFromSquare ? across : longer;
  *height = farFromSquare ? down : longer;
}
