// output_size.h -- the size pairreg_warp gives its output: the reference's, found through the map or named, or given.
#ifndef PAIRREG_WARP_OUTPUT_SIZE_H
#define PAIRREG_WARP_OUTPUT_SIZE_H

#include <string>

// A library's one-line message without its line feed, to quote it.
std::string Quoted(const char *message);

struct OutputSize {
  int width = 0, height = 0;
};

// The largest output: its pixels and the marks of which were reached must
// fit in memory comfortably, and its pixel count in an int for the writers.
constexpr long long kMaxOutputPixels = 1LL << 30;

// The size of the image `reference` as named in the header of the map file
// `mapName`: relative names are tried beside the map file first, then as
// given. Returns an empty text, or the reason it cannot be read.
std::string ReferenceSizeFromMap(const std::string &reference, const std::string &mapName,
                                 OutputSize *size);

// The size of the image file `reference`, or the reason it cannot be read.
std::string ReferenceSize(const std::string &reference, OutputSize *size);

// An empty text when `size` can be an output, else the rule it breaks;
// `source` tells where the size came from.
std::string CheckOutputSize(const OutputSize &size, const std::string &source);

// An empty text when the image writer can write a file of this name (by
// its extension), else the rule.
std::string CheckImageName(const std::string &name);

#endif  // PAIRREG_WARP_OUTPUT_SIZE_H
