// volume_tiff.cpp -- WriteVolumeTiff: a z stack as one multi-page BigTIFF, one page in memory at a time.
#include <pairreg/stackrender.h>

#include "tiff_pages.h"
#include "whole_file.h"

namespace pairreg {
namespace {

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Runs before WriteWhole, so a refusal here comes before any temporary exists. The page count
// matters beyond the loop: TiffPages takes a count of 0 to mean a lone image and would leave out
// the page tags.
std::string CheckVolume(const std::string &path, int width, int height, int bits, int pages,
                        bool hasSource, const VoxelSize &voxel) {
  if (width < 1 || height < 1)
    return path + ": a volume's pages must have pixels (they are " + Size(width, height) + ")";
  if (bits != 8 && bits != 16)
    return path + ": a volume's pages have 8 or 16 bits, not " + std::to_string(bits);
  if (pages < 1)
    return path + ": a volume needs at least one page (" + std::to_string(pages) + " asked)";
  if (!hasSource) return path + ": no source of pages given";
  if (std::string why = CheckVoxelSize(voxel); !why.empty()) return path + ": " + why;
  return "";
}

// The writer reads width x height values through a bare pointer, so a page's claimed size and its
// actual value count must both match before it reaches Write.
std::string CheckPage(const std::string &file, int z, const stackrender::PagePixels &page,
                      std::size_t values, int width, int height, int bits) {
  // Widening before the multiplication keeps the product from overflowing int on large pages.
  if (page.width != width || page.height != height ||
      values != static_cast<std::size_t>(width) * height)
    return file + ": page " + std::to_string(z) + " is " + Size(page.width, page.height) +
           ", not " + Size(width, height) + " as the volume's pages";
  if (page.bits != bits)
    return file + ": page " + std::to_string(z) + " has " + std::to_string(page.bits) +
           " bits, not " + std::to_string(bits) + " as the volume's pages";
  return "";
}

// Counts the same vector that PixelsOf points at, so the check covers the data that will be
// written.
std::size_t ValuesOf(const GrayPage &page) {
  return page.bits == 16 ? page.pixels16.size() : page.pixels8.size();
}

}  // namespace

std::string WriteVolumeTiff(const std::string &path, int width, int height, int bits, int pages,
                            const GrayPageSource &source, const VoxelSize &voxel) {
  if (std::string why = CheckVolume(path, width, height, bits, pages, bool(source), voxel);
      !why.empty())
    return why;
  // A source's message goes back as the source wrote it, untouched by the
  // file writer's additions.
  std::string sourceMessage;
  const std::string why = stackrender::WriteWhole(path, [&](const std::string &file) {
    stackrender::TiffPages tiff;
    // BigTIFF whatever the size, where WriteSectionTiff chooses by its byte count.
    if (std::string opened = tiff.Open(file, true, voxel); !opened.empty()) return opened;
    // Declared outside the loop so that each call gets the previous page back and its buffers can
    // be reused.
    GrayPage page;
    for (int z = 0; z < pages; ++z) {
      sourceMessage = source(z, &page);
      if (!sourceMessage.empty()) return sourceMessage;
      const stackrender::PagePixels pixels = stackrender::PixelsOf(page);
      if (std::string wrong = CheckPage(file, z, pixels, ValuesOf(page), width, height, bits);
          !wrong.empty())
        return wrong;
      // Pages count from 0: the first of three is {0, 3}, and it alone can carry the ImageJ
      // description.
      if (std::string written = tiff.Write(pixels, {z, pages}); !written.empty()) return written;
    }
    return tiff.Close();
  });
  // A source's failure also makes WriteWhole fail; its own words take precedence over `why`.
  return sourceMessage.empty() ? why : sourceMessage;
}

// An 8-bit page moves into the page the writer takes and back, uncopied.
std::string WriteVolumeTiff(const std::string &path, int width, int height, int pages,
                            const PageSource &source, const VoxelSize &voxel) {
  // Stays empty when `source` is, so that CheckVolume reports the lack; a lambda around an empty
  // source would pass that check.
  GrayPageSource deep;
  if (source) {
    // Holding `source` by reference is enough, as `deep` is used only within this call.
    deep = [&source](int z, GrayPage *page) {
      GrayImage image;
      // Hands the last page's buffer to the source; the move back below returns it even when the
      // source fails.
      image.pixels = std::move(page->pixels8);
      std::string why = source(z, &image);
      page->width = image.width;
      page->height = image.height;
      page->bits = 8;
      page->pixels8 = std::move(image.pixels);
      return why;
    };
  }
  return WriteVolumeTiff(path, width, height, 8, pages, deep, voxel);
}

}  // namespace pairreg
