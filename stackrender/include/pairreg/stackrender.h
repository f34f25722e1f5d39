// stackrender.h -- a stack's sections drawn into the stack frame through their maps, and the files they go to.
//
// A section's map is a grid over the section's own image (see map_types.h
// and warp.h): its values are where the nodes lie in the stack frame, a
// frame of frameWidth x frameHeight full-resolution pixels.
//
// Errors are values: each function returns "" on success, or one line that
// names the file and says why. Files are written whole or not at all: a
// temporary beside `path` renamed into place, so a failure leaves no file.
#ifndef PAIRREG_STACKRENDER_H
#define PAIRREG_STACKRENDER_H

#include <pairreg/anyimage.h>
#include <pairreg/voxel_size.h>
#include <pairreg/warp.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pairreg {

// The section `input` (a file or a caller's samples: any format and size
// ReadGrayImage reads, mapped to 8 bits through `range`) reduced by 2^scale
// while it is read, drawn through `map` into the frame reduced alike:
// ceil(frameWidth / 2^scale) x ceil(frameHeight / 2^scale) pixels, 0 where
// the section does not reach. The scale runs from 0 to the map's level.
std::string RenderSection(const ImageInput &input, const GrayRange &range, const MapGrid &map,
                          int frameWidth, int frameHeight, int scale, GrayImage *out);

// RenderSection for a section already read at `scale` (as ReadGrayImage
// reads it with that scale); `name` stands for its file in messages.
std::string RenderReducedSection(const std::string &name, const GrayImage &section,
                                 const MapGrid &map, int frameWidth, int frameHeight, int scale,
                                 GrayImage *out);

// A rendered page of 8 or 16 bits: `bits` says which vector holds its
// width x height values, row-major, top row first; the other is empty.
struct GrayPage {
  int width = 0, height = 0;
  int bits = 8;
  std::vector<unsigned char> pixels8;
  std::vector<uint16_t> pixels16;
};

// How a section becomes a page: `bits` 8, mapped to 8 bits through `range`
// as ReadGrayImage maps it; or 16, the file's own values (an 8-bit file's
// 0..255 among them) resampled as they are, with `range` unused.
struct PageRendering {
  int bits = 8;
  GrayRange range;
  int scale = 0;  // as RenderSection's
};

// RenderSection at either depth. At 8 bits the page holds exactly what
// RenderSection gives.
std::string RenderSectionPage(const ImageInput &input, const PageRendering &rendering,
                              const MapGrid &map, int frameWidth, int frameHeight,
                              GrayPage *out);

// The 16-bit RenderSectionPage for a section's values already reduced by
// 2^scale (as ReadGrayValues or ReduceGraySamples give them); `name`
// stands for its file in messages.
std::string RenderReducedValues(const std::string &name, const GrayValues &section,
                                const MapGrid &map, int frameWidth, int frameHeight, int scale,
                                GrayPage *out);

// Fills `out` with page `page` (0 first) of a volume, or says why it cannot.
using PageSource = std::function<std::string(int page, GrayImage *out)>;
using GrayPageSource = std::function<std::string(int page, GrayPage *out)>;

// A z stack of `pages` 8-bit gray pages of width x height, each asked of
// `source` in turn and written before the next is asked for: one BigTIFF,
// deflate-compressed, each page marked as a page of the file, with an
// ImageJ description so that ImageJ and tifffile see a stack. A known
// `voxel` size is written as ImageJ writes one, so that ImageJ, Fiji and
// tifffile show the scale: the description's "unit=" (nm, um, mm, ...;
// ImageJ shows um as µm) and "spacing=" (z), and on every page the x and y
// resolution in pixels per unit (1 / x, 1 / y) with no TIFF resolution
// unit. A page of another size is refused; a source's own message is
// returned as it is.
std::string WriteVolumeTiff(const std::string &path, int width, int height, int pages,
                            const PageSource &source, const VoxelSize &voxel = {});

// WriteVolumeTiff of pages of `bits` (8 or 16) each: a page of another
// depth is refused as one of another size is.
std::string WriteVolumeTiff(const std::string &path, int width, int height, int bits, int pages,
                            const GrayPageSource &source, const VoxelSize &voxel = {});

// One image as a deflate-compressed TIFF, of any size: a BigTIFF when its
// pixels may not fit a classic TIFF's 4 GiB. (picfile's WriteImage refuses
// images of 2^31 pixels or more, which a stack frame may reach.) A known
// `voxel` size is written as WriteVolumeTiff writes it.
std::string WriteSectionTiff(const std::string &path, const GrayImage &image,
                             const VoxelSize &voxel = {});
std::string WriteSectionTiff(const std::string &path, const GrayPage &page,
                             const VoxelSize &voxel = {});

}  // namespace pairreg

#endif  // PAIRREG_STACKRENDER_H
