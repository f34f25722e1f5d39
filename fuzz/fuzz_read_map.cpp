// fuzz_read_map.cpp -- libFuzzer entry: arbitrary bytes as a map file through ReadMap, with and without name buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pairreg/picfile.h>

#include "fuzz_input_file.h"

namespace {

void Read(const std::string &path, char *imgName, char *refName) {
  MapElement *map = nullptr;
  int level, width, height, offsetX, offsetY;
  char error[4096];
  if (ReadMap(path.c_str(), &map, &level, &width, &height, &offsetX, &offsetY,
              imgName, refName, error)) {
    // Touch every node so that a grid shorter than width x height shows.
    volatile float sum = 0;
    for (long long i = 0; i < static_cast<long long>(width) * height; ++i) {
      sum = sum + map[i].x + map[i].y + map[i].c;
    }
    std::free(map);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string path = fuzz_input::PathOf("input.map");
  fuzz_input::WriteFile(path, data, size);
  // Exactly the 4096 characters the caller is asked to provide, on the heap
  // so that a write past them is caught.
  char *imgName = static_cast<char *>(std::malloc(4096));
  char *refName = static_cast<char *>(std::malloc(4096));
  Read(path, imgName, refName);
  Read(path, nullptr, nullptr);
  std::free(imgName);
  std::free(refName);
  std::remove(path.c_str());
  return 0;
}
