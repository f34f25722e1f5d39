// block_means.h -- a section halved in y and x by 2 x 2 block means, as pairreg's Python writer halves it.
#ifndef PAIRREG_OMEZARR_BLOCK_MEANS_H
#define PAIRREG_OMEZARR_BLOCK_MEANS_H

#include <cstdint>
#include <vector>

namespace omezarr {

// ceil(width / 2) x ceil(height / 2) means, rounded half up; a block cut
// by an odd edge averages the pixels it has.
void HalveSection(const std::vector<std::uint8_t> &in, int width, int height,
                  std::vector<std::uint8_t> *out);
void HalveSection(const std::vector<std::uint16_t> &in, int width, int height,
                  std::vector<std::uint16_t> *out);

}  // namespace omezarr

#endif  // PAIRREG_OMEZARR_BLOCK_MEANS_H
