// hostile_files.h -- small files whose headers declare far more pixels than they hold, made from honest small ones.
#ifndef PAIRREG_TESTS_HOSTILE_FILES_H
#define PAIRREG_TESTS_HOSTILE_FILES_H

#include <zlib.h>

#include <cstdint>
#include <string>

namespace pairreg_test {

inline void PutLittle16(std::string &bytes, std::size_t at, uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xff);
  bytes[at + 1] = static_cast<char>(value >> 8 & 0xff);
}

inline uint32_t Little(const std::string &bytes, std::size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A little-endian TIFF header and one directory of SHORT/LONG entries, with
// no pixel data: enough for libtiff to open and size it. An unknown tag
// makes libtiff warn.
inline std::string TiffDirectory(uint32_t width, uint32_t height, uint32_t rowsPerStrip,
                          bool unknownTag = false) {
  struct Entry { uint16_t tag, type; uint32_t count, value; };
  const Entry entries[] = {
      {256, 4, 1, width},        {257, 4, 1, height}, {258, 3, 1, 8},
      {259, 3, 1, 1},            {262, 3, 1, 1},      {273, 4, 1, 8},
      {277, 3, 1, 1},            {278, 4, 1, rowsPerStrip}, {279, 4, 1, 1},
      {65000, 3, 1, 0},
  };
  std::string bytes("II*\0\x08\0\0\0", 8);
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  const int count = sizeof entries / sizeof entries[0] - (unknownTag ? 0 : 1);
  put(count, 2);
  for (int k = 0; k < count; ++k) {
    const Entry &e = entries[k];
    put(e.tag, 2);
    put(e.type, 2);
    put(e.count, 4);
    put(e.value, 4);
  }
  put(0, 4);
  return bytes;
}

// A little-endian classic TIFF with every entry of `tag` set to `value`
// (which must fit the entry's own type).
inline std::string WithTiffTag(std::string tiff, uint32_t tag, uint32_t value) {
  const std::size_t directory = Little(tiff, 4, 4);
  const uint32_t entries = Little(tiff, directory, 2);
  for (uint32_t e = 0; e < entries; ++e) {
    const std::size_t entry = directory + 2 + 12 * e;
    if (Little(tiff, entry, 2) != tag) continue;
    PutLittle16(tiff, entry + 8, value & 0xffff);
    if (Little(tiff, entry + 2, 2) != 3) PutLittle16(tiff, entry + 10, value >> 16);
  }
  return tiff;
}

// A TIFF of one strip with its width, length and rows per strip set to `side`.
inline std::string WithTiffSide(const std::string &tiff, uint32_t side) {
  return WithTiffTag(WithTiffTag(WithTiffTag(tiff, 256, side), 257, side), 278, side);
}

// A JPEG with the size in its start-of-frame rewritten to `width` x `height`.
inline std::string WithJpegSize(std::string jpeg, int width, int height) {
  for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
    const unsigned char marker = static_cast<unsigned char>(jpeg[at + 1]);
    if (static_cast<unsigned char>(jpeg[at]) != 0xff || (marker != 0xc0 && marker != 0xc2)) continue;
    jpeg[at + 5] = static_cast<char>(height >> 8);
    jpeg[at + 6] = static_cast<char>(height & 0xff);
    jpeg[at + 7] = static_cast<char>(width >> 8);
    jpeg[at + 8] = static_cast<char>(width & 0xff);
    break;
  }
  return jpeg;
}

inline std::string PngChunk(const std::string &type, const std::string &data) {
  std::string chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(data.size() >> shift & 0xff);
  chunk += type + data;
  const std::string covered = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(covered.data()), covered.size());
  for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(crc >> shift & 0xff);
  return chunk;
}

// An 8-bit gray interlaced PNG declaring `side` x `side` pixels, with a few
// compressed rows of data.
inline std::string InterlacedPngDeclaring(uint32_t side) {
  std::string header;
  for (int i = 0; i < 2; ++i)
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>(side >> shift & 0xff);
  header += std::string("\x08\x00\x00\x00\x01", 5);  // depth 8, gray, deflate, filter 0, Adam7
  const std::string raw(1024, '\0');
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef *>(raw.data()), raw.size());
  packed.resize(packedSize);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", packed) +
         PngChunk("IEND", "");
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_HOSTILE_FILES_H
