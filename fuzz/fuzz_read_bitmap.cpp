// fuzz_read_bitmap.cpp -- libFuzzer entry: arbitrary bytes as .pbm and .pbm.gz files through ReadBitmap and ReadBitmapSize.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pairreg/picfile.h>

#include "fuzz_input_file.h"

namespace {

// Whole, bytewise (x0 on a byte boundary) and bitwise regions, some of them
// reaching past the right and bottom edges of small bitmaps.
void ReadEveryWay(const std::string &name) {
  static const int kRegions[][4] = {
      {-1, -1, -1, -1}, {8, 23, 0, 2}, {3, 40, 1, 9}, {-5, 7, -5, 3}, {0, 0, 0, 0}, {16, -1, 2, -1},
  };
  char error[4096];
  for (const auto &region : kRegions) {
    unsigned char *bitmap = nullptr;
    int width = 0, height = 0;
    if (ReadBitmap(name.c_str(), &bitmap, &width, &height, region[0], region[1],
                   region[2], region[3], error)) {
      std::free(bitmap);
    }
  }
  int width = 0, height = 0;
  ReadBitmapSize(name.c_str(), &width, &height, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string base = fuzz_input::PathOf("input");
  for (const char *extension : {".pbm", ".pbm.gz"}) {
    fuzz_input::WriteFile(base + extension, data, size);
    ReadEveryWay(base + extension);
    std::remove((base + extension).c_str());
  }
  // The same bytes found by basename, under the gzip name only.
  fuzz_input::WriteFile(base + ".pbm.gz", data, size);
  ReadEveryWay(base);
  std::remove((base + ".pbm.gz").c_str());
  return 0;
}
