// frame_views.cpp -- both views drawn as the volume is rendered, each beside a render of the section's usable area that says which frame pixels it reaches.
#include "frame_views.h"

#include <pairreg/stackrender.h>

#include <algorithm>
#include <cmath>

#include "map_file.h"

namespace {

constexpr unsigned char kWhollyUsable = 255;

// 255 where the section's pixels may be compared, less where a mask says
// (partly) not; the section's own size at the scale it was read.
std::string UsableArea(const StackSectionFile &section, const pairreg::GrayImage &image, int scale,
                       pairreg::GrayImage *usable) {
  usable->width = image.width;
  usable->height = image.height;
  if (section.entry.maskPath.empty()) {
    usable->pixels.assign(image.pixels.size(), kWhollyUsable);
    return "";
  }
  return pairreg::ReadSectionMask(section.entry.maskPath, section.entry.image, section.width,
                                  section.height, scale, &usable->pixels);
}

// The warp fills what the section does not reach with 0 and interpolates
// the usable area bilinearly, so only a frame pixel drawn wholly from
// usable pixels keeps 255.
std::string DrawView(const std::string &name, const pairreg::GrayImage &image,
                     const pairreg::GrayImage &usable, const MapGrid &map, const StackFrame &frame,
                     int scale, pairreg::CoveredImage *view) {
  pairreg::GrayImage reached;
  std::string error =
      pairreg::RenderReducedSection(name, usable, map, frame.width, frame.height, scale, &reached);
  if (error.empty())
    error = pairreg::RenderReducedSection(name, image, map, frame.width, frame.height, scale,
                                          &view->image);
  if (!error.empty()) return error;
  view->covered.resize(reached.pixels.size());
  std::transform(reached.pixels.begin(), reached.pixels.end(), view->covered.begin(),
                 [](unsigned char share) { return share == kWhollyUsable; });
  return "";
}

StackAffine IntoFrame(const StackAffine &placed, const StackFrame &frame) {
  StackAffine shifted = placed;
  shifted.a[0] += frame.shiftX;
  shifted.a[3] += frame.shiftY;
  return shifted;
}

}  // namespace

int ViewScale(const StackFrame &frame, int level, int side) {
  const double longer = std::max(frame.width, frame.height);
  const int nearest = static_cast<int>(std::lround(std::log2(longer / side)));
  return std::clamp(nearest, 0, std::max(level, 0));
}

std::string DrawFrameViews(const StackSectionFile &section, const StackAffine &placed,
                           const StackFrame &frame, const std::string &mapPath,
                           const pairreg::GrayRange &range, int scale, FrameViews *views) {
  FinestMap solved;
  std::string error = ReadMapFile(mapPath, &solved);
  pairreg::GrayImage image, usable;
  if (error.empty())
    error = pairreg::ReadGrayImage(section.entry.imagePath, pairreg::ImageReadOptions{range, scale},
                                   &image);
  if (error.empty()) error = UsableArea(section, image, scale, &usable);
  if (!error.empty()) return error;
  int width, height;
  const std::vector<MapElement> nodes = AffineMapNodes(
      IntoFrame(placed, frame), section.width, section.height, solved.level, &width, &height);
  const MapGrid prealigned{nodes.data(), solved.level, width, height, 0, 0};
  const std::string &name = section.entry.imagePath.path;
  error = DrawView(name, image, usable, prealigned, frame, scale, &views->before);
  if (error.empty())
    error = DrawView(name, image, usable, solved.Grid(), frame, scale, &views->after);
  return error;
}
