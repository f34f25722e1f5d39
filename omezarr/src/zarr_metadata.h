// zarr_metadata.h -- the pyramid's level shapes and the JSON that describes them: .zgroup, .zattrs and each level's .zarray.
#ifndef PAIRREG_OMEZARR_ZARR_METADATA_H
#define PAIRREG_OMEZARR_ZARR_METADATA_H

#include <pairreg/omezarr.h>

#include <string>
#include <vector>

namespace omezarr {

constexpr int kChunkSide = 512;
constexpr int kSmallestLevel = 256;

struct LevelShape {
  int width = 0, height = 0;
  int ChunkWidth() const { return width < kChunkSide ? width : kChunkSide; }
  int ChunkHeight() const { return height < kChunkSide ? height : kChunkSide; }
};

// Level 0 first; halved (rounded up) until the longer side fits kSmallestLevel.
std::vector<LevelShape> PyramidShapes(int width, int height);

std::string GroupJson();
std::string AttributesJson(const pairreg::OmeZarrVolume &volume, int levels);
std::string ArrayJson(const LevelShape &level, int sections, pairreg::ZarrSample sample);

}  // namespace omezarr

#endif  // PAIRREG_OMEZARR_ZARR_METADATA_H
