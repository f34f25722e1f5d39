// block_means.cpp -- HalveSection for 8- and 16-bit sections.
#include "block_means.h"

namespace omezarr {
namespace {

// Shrinks a row-major section to half size by averaging 2 x 2 blocks; both HalveSection overloads
// forward to one template, so 8-bit and 16-bit samples are rounded alike.
template <typename Sample>
void Halve(const std::vector<Sample> &in, int width, int height, std::vector<Sample> *out) {
  const int halfWidth = (width + 1) / 2, halfHeight = (height + 1) / 2;
  out->assign(static_cast<std::size_t>(halfWidth) * halfHeight, 0);
  for (int y = 0; y < halfHeight; ++y)
    for (int x = 0; x < halfWidth; ++x) {
      // Adding half the divisor before the integer division does the rounding: samples 1, 2, 3, 4
      // give sum 10 and count 4, so (20 + 4) / 8 = 3. Count is at least 1, since 2 * y and 2 * x
      // stay inside the section.
      std::uint64_t sum = 0, count = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int sy = 2 * y + dy, sx = 2 * x + dx;
          if (sy >= height || sx >= width) continue;
          sum += in[static_cast<std::size_t>(sy) * width + sx];
          ++count;
        }
      (*out)[static_cast<std::size_t>(y) * halfWidth + x] =
          static_cast<Sample>((2 * sum + count) / (2 * count));
    }
}

}  // namespace

void HalveSection(const std::vector<std::uint8_t> &in, int width, int height,
                  std::vector<std::uint8_t> *out) {
  Halve(in, width, height, out);
}

void HalveSection(const std::vector<std::uint16_t> &in, int width, int height,
                  std::vector<std::uint16_t> *out) {
  Halve(in, width, height, out);
}

}  // namespace omezarr
