// warp_values.h -- 16-bit values warped through a map as WarpImage warps bytes.
#ifndef PAIRREG_STACKRENDER_WARP_VALUES_H
#define PAIRREG_STACKRENDER_WARP_VALUES_H

#include <pairreg/anyimage.h>
#include <pairreg/warp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace stackrender {

// `out` (outWidth x outHeight, sized by the caller) gets `image` seen
// through `map`, bilinear between pixel centres as WarpImage samples, 0
// where the image does not reach. "" or one line naming `name`.
std::string WarpValues(const std::string &name, const pairreg::GrayValues &image,
                       const MapGrid &map, int outWidth, int outHeight,
                       std::vector<uint16_t> *out);

}  // namespace stackrender

#endif  // PAIRREG_STACKRENDER_WARP_VALUES_H
