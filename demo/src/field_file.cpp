// field_file.cpp -- reads a dense displacement field: raw float32 (dx, dy) pairs, one per moving-image pixel.
#include <pairreg/demopair.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Loads a headerless file of float pairs into a malloc'd buffer that the caller must free. As the
// file does not state its dimensions, the caller supplies them and the length must match exactly.
// `field` is null until a complete read succeeds, so a failed call hands nothing over.
constexpr int kLargestSide = 1 << 16;

bool ReadExactly(std::FILE *fp, float *values, std::size_t count, const char *path, int width,
                 int height, char *error) {
  if (std::fread(values, sizeof(float), count, fp) != count) {
    std::snprintf(error, 4096, "%.4000s holds fewer than %d x %d displacement pairs\n", path,
                  width, height);
    return false;
  }
  // End of file shows only once a read goes past it, so one more byte is tried. A 4 x 3 field must
  // be exactly 24 floats, or 96 bytes.
  if (std::fgetc(fp) != EOF) {
    std::snprintf(error, 4096, "%.4000s holds more than %d x %d displacement pairs\n", path,
                  width, height);
    return false;
  }
  return true;
}

}  // namespace

extern "C" int ReadDisplacementField(const char *path, int width, int height, float **field,
                                     char *error) {
  *field = nullptr;
  if (width < 2 || height < 2 || width > kLargestSide || height > kLargestSide) {
    std::snprintf(error, 4096,
                  "A displacement field of %d x %d pixels is not from 2 x 2 to %d x %d\n", width,
                  height, kLargestSide, kLargestSide);
    return 0;
  }
  std::FILE *fp = std::fopen(path, "rb");
  if (fp == nullptr) {
    std::snprintf(error, 4096, "Could not open %.4000s: %s\n", path, std::strerror(errno));
    return 0;
  }
  // Widened before multiplying, since the largest sides give 2 * 65536 * 65536 floats, too many
  // for an int.
  const std::size_t count = 2 * static_cast<std::size_t>(width) * height;
  float *values = static_cast<float *>(std::malloc(count * sizeof(float)));
  const bool read = values != nullptr && ReadExactly(fp, values, count, path, width, height, error);
  std::fclose(fp);
  // ReadExactly was skipped in this case, so the message has to be written here.
  if (values == nullptr)
    std::snprintf(error, 4096, "Out of memory for a displacement field of %d x %d pixels\n", width,
                  height);
  if (!read) {
    std::free(values);
    return 0;
  }
  *field = values;
  return 1;
}
