// section_rules.h -- what a section image's options and sizes must be before any pixel is read.
#ifndef PAIRREG_ANYIMAGE_SECTION_RULES_H
#define PAIRREG_ANYIMAGE_SECTION_RULES_H

#include <pairreg/anyimage.h>

#include <string>

namespace anyimage {

std::string CheckReadOptions(const std::string &path, const pairreg::ImageReadOptions &options);

// Each side of the file within the section limits, and each reduced side at
// least the smallest.
std::string CheckSectionSize(const std::string &path, int width, int height, int scale);

// Samples in memory that can be read: some data, 8 or 16 bits, at least
// one pixel.
std::string CheckSamples(const std::string &name, const pairreg::GraySamples &samples);

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_SECTION_RULES_H
