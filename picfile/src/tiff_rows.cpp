// tiff_rows.cpp -- a TIFF's rows read one at a time into a block that grows with them, for codecs whose output has no bound.
#include "tiff_rows.h"

#include <algorithm>
#include <cstdlib>

#include "message.h"

namespace picfile {
namespace {

// Doubles `block` to hold at least `wanted` bytes, at most `whole`; frees
// it and returns null when memory runs out.
unsigned char *Grown(unsigned char *block, std::size_t &capacity, std::size_t wanted,
                     std::size_t whole) {
  if (wanted <= capacity) return block;
  const std::size_t next = std::min(whole, std::max(wanted, 2 * capacity));
  auto *grown = static_cast<unsigned char *>(std::realloc(block, next));
  if (grown == nullptr) {
    std::free(block);
    return nullptr;
  }
  capacity = next;
  return grown;
}

}  // namespace

unsigned char *ReadRowsAsTheyCome(TIFF *tiff, int width, int height,
                                  const char *filename, char *error) {
  const std::size_t rowBytes = static_cast<std::size_t>(width);
  // One byte more than the pixels keeps an empty image from asking for 0.
  const std::size_t whole = rowBytes * height + 1;
  std::size_t capacity = 0;
  unsigned char *block = Grown(nullptr, capacity, std::min<std::size_t>(whole, 1 << 20), whole);
  ShownName room;
  for (int y = 0; block != nullptr && y < height; ++y) {
    block = Grown(block, capacity, rowBytes * (y + 1), whole);
    if (block == nullptr) break;
    if (TIFFReadScanline(tiff, block + rowBytes * y, static_cast<uint32_t>(y), 0) < 0) {
      std::free(block);
      Fail(error, "Read error on input strip number %d in TIFF file %s\n",
           static_cast<int>(TIFFComputeStrip(tiff, static_cast<uint32_t>(y), 0)),
           Shown(filename, room));
      return nullptr;
    }
  }
  if (block == nullptr) {
    Fail(error,
         "Could not allocate enough memory for the uncompressed image "
         "(bytes = %lu) of TIFF file %s\n",
         static_cast<unsigned long>(whole - 1), Shown(filename, room));
  }
  return block;
}

}  // namespace picfile
