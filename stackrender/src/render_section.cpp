// render_section.cpp -- RenderSection: a section read reduced and warped into the stack frame at the same reduction.
#include <pairreg/stackrender.h>

#include <new>

namespace pairreg {
namespace {

// Beyond this a frame side in pixels no longer fits an int.
constexpr int kLargestScale = 30;

long long ReducedSide(int side, int scale) {
  const long long block = 1LL << scale;
  return (side + block - 1) / block;
}

std::string CheckRender(const std::string &imagePath, const MapGrid &map, int frameWidth,
                        int frameHeight, int scale) {
  if (frameWidth < 1 || frameHeight < 1)
    return imagePath + ": cannot render into a frame of " + std::to_string(frameWidth) + " x " +
           std::to_string(frameHeight) + " pixels";
  if (scale < 0 || scale > kLargestScale)
    return imagePath + ": cannot render at scale " + std::to_string(scale) + " (0 to " +
           std::to_string(kLargestScale) + ")";
  if (scale > map.level)
    return imagePath + ": cannot render at scale " + std::to_string(scale) +
           ", above its map's level " + std::to_string(map.level);
  return "";
}

std::string WarpInto(const std::string &imagePath, const GrayImage &section, const MapGrid &map,
                     GrayImage *rendered) {
  char error[4096] = "";
  if (WarpImage(section.pixels.data(), section.width, section.height, &map, rendered->width,
                rendered->height, 0, rendered->pixels.data(), error))
    return "";
  std::string line = imagePath + ": " + error;
  while (line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace

std::string RenderSection(const std::string &imagePath, const GrayRange &range, const MapGrid &map,
                          int frameWidth, int frameHeight, int scale, GrayImage *out) {
  if (std::string why = CheckRender(imagePath, map, frameWidth, frameHeight, scale); !why.empty())
    return why;
  GrayImage section;
  if (std::string why = ReadGrayImage(imagePath, ImageReadOptions{range, scale}, &section);
      !why.empty())
    return why;
  return RenderReducedSection(imagePath, section, map, frameWidth, frameHeight, scale, out);
}

std::string RenderReducedSection(const std::string &name, const GrayImage &section,
                                 const MapGrid &map, int frameWidth, int frameHeight, int scale,
                                 GrayImage *out) {
  if (std::string why = CheckRender(name, map, frameWidth, frameHeight, scale); !why.empty())
    return why;
  // A node at full-resolution pixel p = (i + ox) 2^m stands at p / 2^S in
  // the reduced image, which is level m - S there; its values, in units of
  // 2^m full-resolution pixels, are units of 2^(m - S) reduced ones alike.
  MapGrid reduced = map;
  reduced.level = map.level - scale;
  GrayImage rendered;
  rendered.width = static_cast<int>(ReducedSide(frameWidth, scale));
  rendered.height = static_cast<int>(ReducedSide(frameHeight, scale));
  try {
    rendered.pixels.resize(static_cast<std::size_t>(rendered.width) * rendered.height);
  } catch (const std::bad_alloc &) {
    return name + ": not enough memory for a " + std::to_string(rendered.width) + " x " +
           std::to_string(rendered.height) + " render";
  }
  if (std::string why = WarpInto(name, section, reduced, &rendered); !why.empty()) return why;
  *out = std::move(rendered);
  return "";
}

}  // namespace pairreg
