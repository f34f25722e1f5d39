// section_tiff.cpp -- WriteSectionTiff: one image as a TIFF of any size, classic while it fits.
#include <pairreg/stackrender.h>

#include <cstdint>

#include "tiff_pages.h"
#include "whole_file.h"

namespace pairreg {
namespace {

// Deflate can grow incompressible data a little: below 2 GiB of pixels a
// classic TIFF's 32-bit offsets hold the file with room to spare.
constexpr std::uint64_t kClassicPixels = std::uint64_t{1} << 31;

}  // namespace

std::string WriteSectionTiff(const std::string &path, const GrayImage &image,
                             const VoxelSize &voxel) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(image.width) * image.height;
  if (image.width < 1 || image.height < 1 || image.pixels.size() != pixels)
    return path + ": cannot write a " + std::to_string(image.width) + " x " +
           std::to_string(image.height) + " image of " + std::to_string(image.pixels.size()) +
           " pixels";
  if (std::string why = CheckVoxelSize(voxel); !why.empty()) return path + ": " + why;
  return stackrender::WriteWhole(path, [&](const std::string &file) {
    stackrender::TiffPages tiff;
    if (std::string opened = tiff.Open(file, pixels >= kClassicPixels, voxel); !opened.empty())
      return opened;
    if (std::string written = tiff.Write(image, {}); !written.empty()) return written;
    return tiff.Close();
  });
}

}  // namespace pairreg
