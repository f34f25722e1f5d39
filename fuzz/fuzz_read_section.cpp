// fuzz_read_section.cpp -- libFuzzer entry: arbitrary bytes through anyimage's section reader, as an image at two scales, as a mask, and by basename.
#include <pairreg/anyimage.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input_file.h"

namespace {

void ReadEveryWay(const std::string &name) {
  pairreg::GrayImage image;
  for (int scale : {0, 2}) {
    pairreg::ImageReadOptions options;
    options.scale = scale;
    pairreg::ImageReadReport report;
    pairreg::ReadGrayImage(name, options, &image, &report);
  }
  int width = 0, height = 0;
  if (pairreg::ReadImageFileSize(name, &width, &height).empty()) {
    std::vector<unsigned char> mask;
    pairreg::ReadSectionMask(name, "image", width, height, 1, &mask);
  }
}

}  // namespace

// The reader takes the format from the first bytes, so the name's extension
// matters only to the basename search.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string base = fuzz_input::PathOf("input");
  fuzz_input::WriteFile(base + ".png", data, size);
  ReadEveryWay(base + ".png");
  ReadEveryWay(base);
  std::remove((base + ".png").c_str());
  return 0;
}
