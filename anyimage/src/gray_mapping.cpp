// gray_mapping.cpp -- percentiles from a histogram of the reduced values, and the linear map to
// bytes.
#include "gray_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// The 0.1st and 99.9th percentiles of the values at ranks `skipBelow` to
// `count` - 1 - `skipAbove`.
void Percentiles(const std::vector<uint64_t> &histogram, uint64_t skipBelow, uint64_t count,
                 uint64_t skipAbove, int *low, int *high) {
  const uint64_t last = count - 1 - skipAbove - skipBelow;
  const uint64_t tail = last / 1000;
  *low = ValueAtRank(histogram, skipBelow + tail);
  *high = ValueAtRank(histogram, skipBelow + last - tail);
}

// "P % of the pixels sit at V" for the first spike, " and P % at V" after it.
std::string Share(uint64_t part, uint64_t count, int value, bool first) {
  char text[64];
  std::snprintf(text, sizeof text, first ? "%.2f %% of the pixels sit at %d" : " and %.2f %% at %d",
                100.0 * part / count, value);
  return text;
}

// A larger share than the percentile trims, sitting exactly at the lowest or
// highest value, is a floor or a saturation level rather than tissue: the
// stretch is taken from the values between, and `warning` says so. False
// when no such spike is there or nothing is left between.
bool StretchBetweenSpikes(const std::string &path, const std::vector<uint64_t> &histogram,
                          uint64_t count, GrayMapping *mapping, std::string *warning) {
  const uint64_t tail = (count - 1) / 1000;
  const int lowest = ValueAtRank(histogram, 0), highest = ValueAtRank(histogram, count - 1);
  const uint64_t floor = histogram[lowest] > tail ? histogram[lowest] : 0;
  const uint64_t top = histogram[highest] > tail ? histogram[highest] : 0;
  if ((floor == 0 && top == 0) || floor + top >= count) return false;
  int low = 0, high = 0;
  Percentiles(histogram, floor, count, top, &low, &high);
  if (low == high) return false;
  *mapping = {false, static_cast<double>(low), static_cast<double>(high)};
  std::string spikes;
  if (top > 0) spikes = Share(top, count, highest, true);
  if (floor > 0) spikes += Share(floor, count, lowest, spikes.empty());
  *warning = path + ": " + spikes + "; the stretch is taken from the values between (" +
             std::to_string(low) + " to " + std::to_string(high) + "); give --range LO HI to choose it";
  return true;
}

}  // namespace

std::string StretchOf(const std::string &path, const std::vector<uint64_t> &histogram,
                      GrayMapping *mapping, std::string *warning) {
  uint64_t count = 0;
  for (uint64_t n : histogram) count += n;
  if (count == 0) return path + ": no pixels to stretch";
  if (StretchBetweenSpikes(path, histogram, count, mapping, warning)) return "";
  const uint64_t last = count - 1;
  int low = 0, high = 0;
  Percentiles(histogram, 0, count, 0, &low, &high);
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

std::string ChooseMapping(const std::string &path, int bits, const pairreg::GrayRange &range,
                          const std::vector<uint16_t> &values, GrayMapping *mapping,
                          std::string *warning) {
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
  return StretchOf(path, histogram, mapping, warning);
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
