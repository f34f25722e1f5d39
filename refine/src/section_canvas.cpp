// section_canvas.cpp -- the search's square canvas: its side, placing images on it, and cutting its maps back to them.
#include "section_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pairreg {

namespace {

constexpr unsigned char kUsable = 255;
constexpr int kSmallestCanvas = 64;

}  // namespace

bool FillsCanvas(const SectionImage &image, int side) {
  return image.width == side && image.height == side && image.mask == nullptr;
}

Canvas PlaceOnCanvas(const SectionImage &image, int side) {
  Canvas canvas;
  const std::size_t area = static_cast<std::size_t>(side) * side;
  canvas.pixels.assign(area, 0);
  canvas.mask.assign(area, 0);
  for (int y = 0; y < image.height; ++y) {
    const std::size_t from = static_cast<std::size_t>(y) * image.width;
    const std::size_t to = static_cast<std::size_t>(y) * side;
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
  const int across = std::min(width, SectionMapNodes(report.width, level));
  const int down = std::min(height, SectionMapNodes(report.height, level));
  if (across == width && down == height) {
    report.callback(report.userData, map, level, width, height, offsetX, offsetY);
    return;
  }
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

extern "C" int SectionCanvasSide(const SectionImage *image, const SectionImage *reference) {
  const int largest =
      std::max({image->width, image->height, reference->width, reference->height});
  int side = pairreg::kSmallestCanvas;
  while (side < largest) side *= 2;
  return side;
}
