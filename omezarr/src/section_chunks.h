// section_chunks.h -- one section of one level cut into its zarr chunks, each zlib-compressed into its own file.
#ifndef PAIRREG_OMEZARR_SECTION_CHUNKS_H
#define PAIRREG_OMEZARR_SECTION_CHUNKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "zarr_metadata.h"

namespace omezarr {

// Writes `levelDir`/z.cy.cx for every chunk of section `z`: full chunks,
// the part past the level's edge 0, samples little-endian. "" or one line.
std::string WriteSectionChunks(const std::string &levelDir, int z, const LevelShape &level,
                               const std::vector<std::uint8_t> &pixels);
std::string WriteSectionChunks(const std::string &levelDir, int z, const LevelShape &level,
                               const std::vector<std::uint16_t> &pixels);

}  // namespace omezarr

#endif  // PAIRREG_OMEZARR_SECTION_CHUNKS_H
