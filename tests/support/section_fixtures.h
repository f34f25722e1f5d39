// section_fixtures.h -- section images of every format and depth, written by the tests from known
// values.
#ifndef PAIRREG_TESTS_SECTION_FIXTURES_H
#define PAIRREG_TESTS_SECTION_FIXTURES_H

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace anyimage_test {

// Interleaved samples, row-major; 8-bit files keep the low byte.
struct Samples {
  int width = 0, height = 0, channels = 1;
  std::vector<uint32_t> values;
  uint32_t At(int x, int y, int c = 0) const {
    // With width 4 and 3 channels, At(2, 1, 1) reads index (1 * 4 + 2) * 3 + 1 = 19. Nothing
    // checks the range, so the caller must stay inside the image.
    return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
};

// One channel of f(x, y).
template <typename F>
Samples Gray(int width, int height, F f) {
  Samples s{width, height, 1, {}};
  s.values.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) s.values[static_cast<std::size_t>(y) * width + x] = f(x, y);
  }
  return s;
}

// `channels` copies of each value, each sample then v * factor + offset.
inline Samples Spread(const Samples &gray, int channels, uint32_t factor, uint32_t offset = 0) {
  Samples s{gray.width, gray.height, channels, {}};
  for (uint32_t v : gray.values) {
    // `gray` must have one channel, since each of its values becomes a whole pixel. A factor of
    // 257 stretches 8 bits over 16: 255 * 257 = 65535.
    for (int c = 0; c < channels; ++c) s.values.push_back(v * factor + offset);
  }
  return s;
}

// A pattern of every byte value that no 2^S block makes flat.
inline Samples Pattern8(int width, int height) {
  return Gray(width, height,
              [](int x, int y) { return static_cast<uint32_t>((x * 7 + y * 13 + x * y) % 256); });
}

// Packs the samples in the machine's own byte order, which is how libtiff expects them in memory.
// A depth of 16 keeps the low two bytes, any other depth the low one; on a little-endian machine
// 0x1234 becomes 34 12.
inline std::vector<unsigned char> Bytes(const Samples &s, int bits) {
  std::vector<unsigned char> out;
  for (uint32_t v : s.values) {
    if (bits == 16) {
      const uint16_t native = static_cast<uint16_t>(v);
      const auto *p = reinterpret_cast<const unsigned char *>(&native);
      out.insert(out.end(), p, p + 2);
    } else {
      out.push_back(static_cast<unsigned char>(v));
    }
  }
  return out;
}

// What WriteTiff varies between files. The defaults give uncompressed 16-bit unsigned gray in
// strips, in the classic format.
struct TiffLayout {
  int bits = 16;
  int format = SAMPLEFORMAT_UINT;
  int photometric = PHOTOMETRIC_MINISBLACK;
  int compression = COMPRESSION_NONE;
  // TIFF requires tile sides to be multiples of 16.
  int tile = 0;  // side of square tiles; 0 for strips of 5 rows
  bool big = false;
};

// Takes samples of 8, 16 or 32 bits. The tags are set before any pixel is written, because libtiff
// settles the layout at the first write. A failed tile or row ends the loops, and the file is
// closed before false is returned.
inline bool WriteTiff(const std::string &path, const Samples &s, const TiffLayout &layout) {
  // "w8" asks libtiff for BigTIFF, with 64-bit offsets.
  TIFF *tiff = TIFFOpen(path.c_str(), layout.big ? "w8" : "w");
  if (tiff == nullptr) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(s.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(s.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, s.channels);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.format);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
  // Three channels of 16 bits take 6 bytes; every offset into `bytes` and `tile` below is a
  // multiple of this.
  const std::size_t pixelBytes = static_cast<std::size_t>(s.channels) * layout.bits / 8;
  std::vector<unsigned char> bytes;
  if (layout.bits == 8 || layout.bits == 16) {
    bytes = Bytes(s, layout.bits);
  } else {  // 32-bit samples of any format: the raw values
    // For floating-point files the caller stores the bit pattern, so 1.0f goes in as 0x3F800000.
    for (uint32_t v : s.values) {
      const auto *p = reinterpret_cast<const unsigned char *>(&v);
      bytes.insert(bytes.end(), p, p + 4);
    }
  }
  bool ok = true;
  if (layout.tile > 0) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(layout.tile));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, static_cast<uint32_t>(layout.tile));
    std::vector<unsigned char> tile(pixelBytes * layout.tile * layout.tile);
    for (int ty = 0; ty < s.height && ok; ty += layout.tile) {
      for (int tx = 0; tx < s.width && ok; tx += layout.tile) {
        // The buffer is reused, and a tile at the right or bottom edge fills just part of it. With
        // width 20 and tiles of 16, the second tile copies 4 columns; without clearing, the other
        // 12 would still hold the previous tile's pixels.
        std::fill(tile.begin(), tile.end(), 0);
        for (int y = ty; y < std::min(ty + layout.tile, s.height); ++y) {
          for (int x = tx; x < std::min(tx + layout.tile, s.width); ++x) {
            std::copy_n(bytes.data() + (static_cast<std::size_t>(y) * s.width + x) * pixelBytes,
                        pixelBytes, tile.data() + ((y - ty) * layout.tile + (x - tx)) * pixelBytes);
          }
        }
        ok = TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) >= 0;
      }
    }
  } else {
    // Twelve rows make strips of 5, 5 and 2. Rows are written from the top down, as compressed
    // strips need.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 5u);
    for (int y = 0; y < s.height && ok; ++y) {
      ok = TIFFWriteScanline(tiff, bytes.data() + y * s.width * pixelBytes, y, 0) >= 0;
    }
  }
  TIFFClose(tiff);
  return ok;
}

// 16-bit samples are written big-endian, as PNG stores them.
inline bool WritePng(const std::string &path, const Samples &s, int bits, int colorType,
                     const std::vector<png_color> &palette = {}) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, with setjmp then returning non-zero. A failure
  // in the png calls below therefore ends in this block, which frees the structures and closes the
  // file.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, s.width, s.height, bits, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes it out. For a palette image the
  // samples are indices into it.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  const std::size_t rowSamples = static_cast<std::size_t>(s.width) * s.channels;
  // Room for one or two bytes a sample, so `bits` must be 8 or 16.
  std::vector<unsigned char> row(rowSamples * bits / 8);
  for (int y = 0; y < s.height; ++y) {
    for (std::size_t i = 0; i < rowSamples; ++i) {
      const uint32_t v = s.values[y * rowSamples + i];
      if (bits == 16) {
        // The shift puts the high byte first on any machine: 0x1234 becomes 12 34.
        row[2 * i] = static_cast<unsigned char>(v >> 8);
        row[2 * i + 1] = static_cast<unsigned char>(v);
      } else {
        row[i] = static_cast<unsigned char>(v);
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
  return std::fclose(file) == 0;
}

// Binary PGM; samples above a maxval of 255 take two bytes, big-endian.
inline std::string PgmBytes(const Samples &s, int maxval) {
  std::string out = "P5\n" + std::to_string(s.width) + " " + std::to_string(s.height) + "\n" +
                    std::to_string(maxval) + "\n";
  for (uint32_t v : s.values) {
    // `maxval` sets the header and the sample width; values are neither scaled nor clamped. With
    // maxval 1000 a sample of 300 becomes the bytes 1 and 44.
    if (maxval > 255) out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
  }
  return out;
}

// A P4 bitmap: true pixels are set (black).
inline std::string PbmBytes(const Samples &s) {
  std::string out = "P4\n" + std::to_string(s.width) + " " + std::to_string(s.height) + "\n";
  // Each row starts on a new byte: 10 pixels take 2 bytes, and the last 6 bits stay 0.
  const int rowBytes = (s.width + 7) / 8;
  for (int y = 0; y < s.height; ++y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < s.width; ++x) {
      // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1.
      if (s.At(x, y) != 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out += row;
  }
  return out;
}

inline bool WriteGzip(const std::string &path, const std::string &bytes) {
  gzFile file = gzopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                  static_cast<int>(bytes.size());
  // gzclose comes first in the condition so that the handle is released even after a short write;
  // it also writes out the remaining compressed data, so its result counts too.
  return gzclose(file) == Z_OK && ok;
}

// Each 2^scale block's mean, rounded half up; edge blocks average what they have.
inline std::vector<unsigned char> BlockMeans(const Samples &s, int scale) {
  const int block = 1 << scale;
  // Rounding up gives the remainder its own block: width 10 at scale 2 makes 3 blocks, the last 2
  // pixels wide. Every block thus holds at least one pixel, and `count` is never 0 in the
  // division.
  const int w = (s.width + block - 1) / block, h = (s.height + block - 1) / block;
  std::vector<unsigned char> out;
  for (int by = 0; by < h; ++by) {
    for (int bx = 0; bx < w; ++bx) {
      uint64_t sum = 0, count = 0;
      for (int y = by * block; y < std::min((by + 1) * block, s.height); ++y) {
        for (int x = bx * block; x < std::min((bx + 1) * block, s.width); ++x, ++count) {
          sum += s.At(x, y);
        }
      }
      // Integer form of mean + 1/2: sum 10 over 4 pixels gives 24 / 8 = 3, and sum 9 gives 22 / 8
      // = 2. Channel 0 alone is averaged, and its values must fit 8 bits for the mean to survive
      // the cast.
      out.push_back(static_cast<unsigned char>((2 * sum + count) / (2 * count)));
    }
  }
  return out;
}

}  // namespace anyimage_test

#endif  // PAIRREG_TESTS_SECTION_FIXTURES_H
