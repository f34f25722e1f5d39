// imagej_description.cpp -- ImageJDescription: the stack's size, its unit and the sections' spacing, as ImageJ writes them.
#include "imagej_description.h"

#include <charconv>

#include "length_units.h"

namespace stackrender {
namespace {

// `value` in the fewest digits that read back as the same double.
std::string ShortestText(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

}  // namespace

// ImageJ reads a multi-page file as a stack of `pages` slices only when the
// first page says so; the width and height of a pixel it takes from the
// resolution tags, the unit and the depth of a slice from here.
std::string ImageJDescription(int pages, const pairreg::VoxelSize &voxel) {
  if (pages == 0 && !voxel.Known()) return "";
  std::string text = "ImageJ=1.11a\n";
  if (pages > 0) {
    const std::string count = std::to_string(pages);
    text += "images=" + count + "\nslices=" + count + "\n";
  }
  if (!voxel.unit.empty()) text += "unit=" + ImageJUnit(voxel.unit) + "\n";
  if (voxel.Known()) text += "spacing=" + ShortestText(voxel.z) + "\n";
  if (pages > 0) text += "loop=false\n";
  return text;
}

}  // namespace stackrender
