// render_section.cpp -- RenderSection: a section read reduced and warped into the stack frame at the same reduction.
#include <pairreg/stackrender.h>

#include <new>

#include "warp_values.h"

namespace pairreg {
namespace {

// Beyond this a frame side in pixels no longer fits an int.
constexpr int kLargestScale = 30;

// Rounds up, so that a partly filled block at the frame's edge keeps its pixel: a side of 1001 at
// scale 2 gives (1001 + 3) / 4 = 250 + 1 = 251, and 1000 gives 250. The sum is 64-bit because a
// large side plus a block of 2^30 would overflow an int.
long long ReducedSide(int side, int scale) {
  const long long block = 1LL << scale;
  return (side + block - 1) / block;
}

std::string CheckRender(const std::string &imagePath, const MapGrid &map, int frameWidth,
                        int frameHeight, int scale) {
  if (frameWidth < 1 || frameHeight < 1)
    return imagePath + ": cannot render into a frame of " + std::to_string(frameWidth) + " x " +
           std::to_string(frameHeight) + " pixels";
  // Must pass before ReducedSide shifts by the scale, as a shift by a negative count is undefined.
  if (scale < 0 || scale > kLargestScale)
    return imagePath + ": cannot render at scale " + std::to_string(scale) + " (0 to " +
           std::to_string(kLargestScale) + ")";
  // ReducedMap subtracts the scale from the map's level, which must not fall below 0: a map of
  // level 5 can be drawn at scale 5, not at 6.
  if (scale > map.level)
    return imagePath + ": cannot render at scale " + std::to_string(scale) +
           ", above its map's level " + std::to_string(map.level);
  return "";
}

// The frame at 1 / 2^scale, with room for its pixels.
template <typename Pixels>
std::string SizeRender(const std::string &name, int frameWidth, int frameHeight, int scale,
                       int *width, int *height, Pixels *pixels) {
  *width = static_cast<int>(ReducedSide(frameWidth, scale));
  *height = static_cast<int>(ReducedSide(frameHeight, scale));
  // Errors here are returned as text, so a failed allocation is turned into a line that gives the
  // size asked for.
  try {
    // The cast makes the product a size_t: 60000 x 60000 is 3.6 billion pixels, more than an int
    // holds.
    pixels->resize(static_cast<std::size_t>(*width) * *height);
  } catch (const std::bad_alloc &) {
    return name + ": not enough memory for a " + std::to_string(*width) + " x " +
           std::to_string(*height) + " render";
  }
  return "";
}

// A node at full-resolution pixel p = (i + ox) 2^m stands at p / 2^S in
// the reduced image, which is level m - S there; its values, in units of
// 2^m full-resolution pixels, are units of 2^(m - S) reduced ones alike.
MapGrid ReducedMap(const MapGrid &map, int scale) {
  // Only the level changes, offsets and values stay. With level 5 and scale 2 the new level is 3:
  // node 10 at offset 0 moves from pixel 320 to 80, and a value of 1.5 from 48 full-resolution
  // pixels to 12 reduced ones.
  MapGrid reduced = map;
  reduced.level = map.level - scale;
  return reduced;
}

// `rendered` must already have its size and its pixels, as SizeRender leaves them: the warp writes
// into that buffer.
std::string WarpInto(const std::string &imagePath, const GrayImage &section, const MapGrid &map,
                     GrayImage *rendered) {
  // Starts as an empty string, so the message below is well formed even if the warp leaves no
  // text.
  char error[4096] = "";
  if (WarpImage(section.pixels.data(), section.width, section.height, &map, rendered->width,
                rendered->height, 0, rendered->pixels.data(), error))
    return "";
  // The ": " put in front also stops the trimming loop, so the line cannot run empty under back().
  std::string line = imagePath + ": " + error;
  while (line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace

std::string RenderSection(const ImageInput &input, const GrayRange &range, const MapGrid &map,
                          int frameWidth, int frameHeight, int scale, GrayImage *out) {
  const std::string &imagePath = input.path;
  // Checked before the read, so that an impossible frame or scale costs no decoding of the image;
  // RenderReducedSection repeats the check for its direct callers.
  if (std::string why = CheckRender(imagePath, map, frameWidth, frameHeight, scale); !why.empty())
    return why;
  GrayImage section;
  // The reader reduces by the same scale that is later taken off the map's level; the two must
  // agree or the section would be drawn at the wrong size.
  if (std::string why = ReadGrayImage(input, ImageReadOptions{range, scale}, &section);
      !why.empty())
    return why;
  return RenderReducedSection(imagePath, section, map, frameWidth, frameHeight, scale, out);
}

std::string RenderReducedSection(const std::string &name, const GrayImage &section,
                                 const MapGrid &map, int frameWidth, int frameHeight, int scale,
                                 GrayImage *out) {
  if (std::string why = CheckRender(name, map, frameWidth, frameHeight, scale); !why.empty())
    return why;
  const MapGrid reduced = ReducedMap(map, scale);
  // Drawn into a local image and moved out at the end, so a failure leaves `out` as it was.
  GrayImage rendered;
  if (std::string why = SizeRender(name, frameWidth, frameHeight, scale, &rendered.width,
                                   &rendered.height, &rendered.pixels);
      !why.empty())
    return why;
  if (std::string why = WarpInto(name, section, reduced, &rendered); !why.empty()) return why;
  *out = std::move(rendered);
  return "";
}

// The section's own values resampled, never their 8-bit stretch.
std::string RenderReducedValues(const std::string &name, const GrayValues &section,
                                const MapGrid &map, int frameWidth, int frameHeight, int scale,
                                GrayPage *out) {
  if (std::string why = CheckRender(name, map, frameWidth, frameHeight, scale); !why.empty())
    return why;
  GrayPage page;
  // Set because a page defaults to 8 bits; the fresh page's pixels8 stays empty, and moving the
  // whole page replaces whatever `out` held.
  page.bits = 16;
  if (std::string why = SizeRender(name, frameWidth, frameHeight, scale, &page.width,
                                   &page.height, &page.pixels16);
      !why.empty())
    return why;
  if (std::string why = stackrender::WarpValues(name, section, ReducedMap(map, scale), page.width,
                                                page.height, &page.pixels16);
      !why.empty())
    return why;
  *out = std::move(page);
  return "";
}

std::string RenderSectionPage(const ImageInput &input, const PageRendering &rendering,
                              const MapGrid &map, int frameWidth, int frameHeight,
                              GrayPage *out) {
  const std::string &imagePath = input.path;
  // Refused first, since the code below takes every depth other than 16 as 8.
  if (rendering.bits != 8 && rendering.bits != 16)
    return imagePath + ": cannot render in " + std::to_string(rendering.bits) +
           " bits (8 or 16)";
  if (std::string why = CheckRender(imagePath, map, frameWidth, frameHeight, rendering.scale);
      !why.empty())
    return why;
  if (rendering.bits == 16) {
    GrayValues section;
    if (std::string why = ReadGrayValues(input, rendering.scale, &section); !why.empty())
      return why;
    // The 16-bit path passes no range on, so the values are not stretched.
    return RenderReducedValues(imagePath, section, map, frameWidth, frameHeight, rendering.scale,
                               out);
  }
  GrayImage image;
  if (std::string why = RenderSection(input, rendering.range, map, frameWidth, frameHeight,
                                      rendering.scale, &image);
      !why.empty())
    return why;
  out->width = image.width;
  out->height = image.height;
  out->bits = 8;
  out->pixels8 = std::move(image.pixels);
  // A page reused after a 16-bit render would still hold its old values; clearing them keeps only
  // the vector that `bits` names filled.
  out->pixels16.clear();
  return "";
}

}  // namespace pairreg
