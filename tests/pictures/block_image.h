// block_image.h -- test images of square blocks of one value, which a picture shrunk by the block side shows unchanged.
#ifndef PAIRREG_TESTS_BLOCK_IMAGE_H
#define PAIRREG_TESTS_BLOCK_IMAGE_H

#include <cstddef>
#include <vector>

namespace pairreg_test {

// The value of the block that holds pixel (x, y); blocks differ from their
// neighbours, so a picture that shows the wrong one is caught.
inline unsigned char BlockValue(int x, int y, int block) {
  return static_cast<unsigned char>(((x / block) * 7 + (y / block) * 3) % 256);
}

inline std::vector<unsigned char> Blocks(int width, int height, int block) {
  std::vector<unsigned char> image(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image[static_cast<std::size_t>(y) * width + x] = BlockValue(x, y, block);
  return image;
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_BLOCK_IMAGE_H
