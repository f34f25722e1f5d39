// section_tiff.cpp -- WriteSectionTiff: one image as a TIFF of any size, classic while it fits.
#include <pairreg/stackrender.h>

#include <cstdint>

#include "tiff_pages.h"
#include "whole_file.h"

namespace pairreg {
namespace {

// Deflate can grow incompressible data a little: below 2 GiB of pixel bytes a
// classic TIFF's 32-bit offsets hold the file with room to spare.
constexpr std::uint64_t kClassicBytes = std::uint64_t{1} << 31;

}  // namespace

namespace {

std::string WritePixels(const std::string &path, const stackrender::PagePixels &image,
                        std::size_t values, const VoxelSize &voxel) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(image.width) * image.height;
  if (image.width < 1 || image.height < 1 || values != pixels ||
      (image.bits != 8 && image.bits != 16))
    return path + ": cannot write a " + std::to_string(image.width) + " x " +
           std::to_string(image.height) + " image of " + std::to_string(values) + " pixels of " +
           std::to_string(image.bits) + " bits";
  if (std::string why = CheckVoxelSize(voxel); !why.empty()) return path + ": " + why;
  const std::uint64_t bytes = pixels * (image.bits / 8);
  return stackrender::WriteWhole(path, [&](const std::string &file) {
    stackrender::TiffPages tiff;
    if (std::string opened = tiff.Open(file, bytes >= kClassicBytes, voxel); !opened.empty())
      return opened;
    if (std::string written = tiff.Write(image, {}); !written.empty()) return written;
    return tiff.Close();
  });
}

}  // namespace

std::string WriteSectionTiff(const std::string &path, const GrayImage &image,
                             const VoxelSize &voxel) {
  return WritePixels(path, stackrender::PixelsOf(image), image.pixels.size(), voxel);
}

std::string WriteSectionTiff(const std::string &path, const GrayPage &page,
                             const VoxelSize &voxel) {
  const std::size_t values = page.bits == 16 ? page.pixels16.size() : page.pixels8.size();
  return WritePixels(path, stackrender::PixelsOf(page), values, voxel);
}

}  // namespace pairreg
