// volume_tiff.cpp -- WriteVolumeTiff: a z stack as one multi-page BigTIFF, one page in memory at a time.
#include <pairreg/stackrender.h>

#include "tiff_pages.h"
#include "whole_file.h"

namespace pairreg {
namespace {

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string CheckVolume(const std::string &path, int width, int height, int pages,
                        const PageSource &source, const VoxelSize &voxel) {
  if (width < 1 || height < 1)
    return path + ": a volume's pages must have pixels (they are " + Size(width, height) + ")";
  if (pages < 1)
    return path + ": a volume needs at least one page (" + std::to_string(pages) + " asked)";
  if (!source) return path + ": no source of pages given";
  if (std::string why = CheckVoxelSize(voxel); !why.empty()) return path + ": " + why;
  return "";
}

}  // namespace

std::string WriteVolumeTiff(const std::string &path, int width, int height, int pages,
                            const PageSource &source, const VoxelSize &voxel) {
  if (std::string why = CheckVolume(path, width, height, pages, source, voxel); !why.empty())
    return why;
  // A source's message goes back as the source wrote it, untouched by the
  // file writer's additions.
  std::string sourceMessage;
  const std::string why = stackrender::WriteWhole(path, [&](const std::string &file) {
    stackrender::TiffPages tiff;
    if (std::string opened = tiff.Open(file, true, voxel); !opened.empty()) return opened;
    GrayImage page;
    for (int z = 0; z < pages; ++z) {
      sourceMessage = source(z, &page);
      if (!sourceMessage.empty()) return sourceMessage;
      if (page.width != width || page.height != height ||
          page.pixels.size() != static_cast<std::size_t>(width) * height)
        return file + ": page " + std::to_string(z) + " is " + Size(page.width, page.height) +
               ", not " + Size(width, height) + " as the volume's pages";
      if (std::string written = tiff.Write(page, {z, pages}); !written.empty()) return written;
    }
    return tiff.Close();
  });
  return sourceMessage.empty() ? why : sourceMessage;
}

}  // namespace pairreg
