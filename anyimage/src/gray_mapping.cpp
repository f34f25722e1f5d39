// gray_mapping.cpp -- percentiles from a histogram of the reduced values, and the linear map to
// bytes.
#include "gray_mapping.h"

#include <algorithm>
#include <cmath>

namespace anyimage {
namespace {

// The value at `rank` (0-based) among the sorted values the histogram counts.
int ValueAtRank(const std::vector<uint64_t> &histogram, uint64_t rank) {
  uint64_t seen = 0;
  for (std::size_t v = 0; v < histogram.size(); ++v) {
    seen += histogram[v];
    if (seen > rank) return static_cast<int>(v);
  }
  return static_cast<int>(histogram.size()) - 1;
}

}  // namespace

std::string ChooseMapping(const std::string &path, int bits, const pairreg::GrayRange &range,
                          const std::vector<uint16_t> &values, GrayMapping *mapping) {
  // 8-bit data are what the registration takes: a range names the values
  // of deeper images only, so one --range serves a pair of mixed depths.
  if (bits == 8) {
    *mapping = {};
    return "";
  }
  if (range.given) {
    *mapping = {false, range.low, range.high};
    return "";
  }
  std::vector<uint64_t> histogram(65536, 0);
  for (uint16_t v : values) ++histogram[v];
  const uint64_t last = values.size() - 1;
  const uint64_t tail = last / 1000;
  int low = ValueAtRank(histogram, tail), high = ValueAtRank(histogram, last - tail);
  if (low == high) {
    low = ValueAtRank(histogram, 0);
    high = ValueAtRank(histogram, last);
  }
  if (low == high) {
    return path + ": every pixel has the same value (" + std::to_string(low) +
           "); nothing to register";
  }
  *mapping = {false, static_cast<double>(low), static_cast<double>(high)};
  return "";
}

std::vector<unsigned char> MapToBytes(const std::vector<uint16_t> &values,
                                      const GrayMapping &mapping) {
  std::vector<unsigned char> bytes(values.size());
  if (mapping.unchanged) {
    std::copy(values.begin(), values.end(), bytes.begin());
    return bytes;
  }
  // One entry per possible value: 65536 products instead of one per pixel.
  std::vector<unsigned char> table(65536);
  const double span = mapping.high - mapping.low;
  for (std::size_t v = 0; v < table.size(); ++v) {
    // Multiplied before divided, so that an exact half stays a half.
    const double scaled =
        std::clamp((static_cast<double>(v) - mapping.low) * 255.0 / span, 0.0, 255.0);
    table[v] = static_cast<unsigned char>(std::floor(scaled + 0.5));
  }
  std::transform(values.begin(), values.end(), bytes.begin(), [&](uint16_t v) { return table[v]; });
  return bytes;
}

}  // namespace anyimage
