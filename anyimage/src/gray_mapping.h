// gray_mapping.h -- which file values become 0 and 255: as they are, a given range, or a robust
// stretch.
#ifndef PAIRREG_ANYIMAGE_GRAY_MAPPING_H
#define PAIRREG_ANYIMAGE_GRAY_MAPPING_H

#include <pairreg/anyimage.h>

#include <cstdint>
#include <string>
#include <vector>

namespace anyimage {

struct GrayMapping {
  bool unchanged = true;  // 8-bit values kept as they are
  double low = 0, high = 255;
};

// 8-bit values without a range stay; a range is taken as given; deeper
// values are stretched between their 0.1st and 99.9th percentiles (or their
// minimum and maximum when those are equal). A saturation or floor level
// (more values exactly at the highest or lowest than the percentiles trim)
// is left out of the percentiles, with one line naming `path` in `warning`.
// Refuses a deep image of one value; "" or one line naming `path`.
std::string ChooseMapping(const std::string &path, int bits, const pairreg::GrayRange &range,
                          const std::vector<uint16_t> &values, GrayMapping *mapping,
                          std::string *warning);

// The stretch ChooseMapping takes for deeper values, of the values that
// `histogram` (65536 counts) counts: so that many images' values, counted
// together, share one stretch.
std::string StretchOf(const std::string &path, const std::vector<uint64_t> &histogram,
                      GrayMapping *mapping, std::string *warning);

// round(clamp((v - low) * 255 / (high - low), 0, 255)) for every value.
std::vector<unsigned char> MapToBytes(const std::vector<uint16_t> &values,
                                      const GrayMapping &mapping);

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_GRAY_MAPPING_H
