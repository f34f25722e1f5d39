// png_reading.h -- reads a PNG back with libpng so that tests can look at its size, format and pixels.
#ifndef PAIRREG_TESTS_PNG_READING_H
#define PAIRREG_TESTS_PNG_READING_H

#include <png.h>

#include <cstddef>
#include <string>
#include <vector>

namespace pairreg_test {

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel &other) const {
    return r == other.r && g == other.g && b == other.b;
  }
};

struct PngPicture {
  bool read = false;
  int width = 0, height = 0;
  png_uint_32 storedFormat = 0;  // PNG_FORMAT_RGB for 8-bit RGB without alpha
  std::vector<unsigned char> rgb;

  Pixel At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline PngPicture ReadPng(const std::string &path) {
  PngPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  picture.storedFormat = image.format;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  picture.read = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  png_image_free(&image);
  return picture;
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_PNG_READING_H
