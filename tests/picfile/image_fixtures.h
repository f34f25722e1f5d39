// image_fixtures.h -- image files for the picfile tests, written on the spot with plain bytes, libtiff and libjpeg.
#ifndef PAIRREG_TESTS_PICFILE_IMAGE_FIXTURES_H
#define PAIRREG_TESTS_PICFILE_IMAGE_FIXTURES_H

#include <pairreg/picfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace picfile_test {

// A recognisable pattern without zero pixels, so that zero padding shows.
inline unsigned char PatternPixel(int x, int y) {
  // The remainder is 0 to 250, so values run from 1 to 251 and fit a byte. Pixel (250, 1) gives
  // 253 % 251 + 1 = 3.
  return static_cast<unsigned char>((x + 3 * y) % 251 + 1);
}

// Rows follow each other from the top without padding, one byte per pixel, which is the layout the
// readers' results are compared in.
inline std::string PatternImage(int width, int height) {
  std::string pixels(static_cast<std::size_t>(width) * height, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<char>(PatternPixel(x, y));
    }
  }
  return pixels;
}

// The single newline after 255 ends the header. The pixel bytes are appended as given, so their
// number need not match width and height.
inline std::string PgmBytes(int width, int height, const std::string &pixels) {
  return "P5\n" + std::to_string(width) + " " + std::to_string(height) +
         "\n255\n" + pixels;
}

// What a reader handed out, freed when the result goes away.
struct ReadResult {
  // -1 marks values that were never filled in; after a failed read Collect leaves width and height
  // that way.
  int ok = -1;
  int width = -1;
  int height = -1;
  std::string pixels;
  std::string error;
};

// Takes over the block when ok is 1: the pixels are copied first, then the block is released with
// free. For any other value the block is not touched and only the message is kept.
inline ReadResult Collect(int ok, unsigned char *block, int width, int height,
                          const char *error) {
  ReadResult result;
  result.ok = ok;
  if (ok == 1) {
    result.width = width;
    result.height = height;
    result.pixels.assign(reinterpret_cast<const char *>(block),
                         static_cast<std::size_t>(width) * height);
    std::free(block);
  } else {
    result.error = error;
  }
  return result;
}

using PixelReader = int (*)(const char *, unsigned char **, int *, int *, char *);

// For readers that have no region arguments; ReadRegion does the same for ReadImage.
inline ReadResult ReadWith(PixelReader reader, const std::string &name) {
  unsigned char *block = nullptr;
  int width = 0, height = 0;
  char error[4096] = "";
  const int ok = reader(name.c_str(), &block, &width, &height, error);
  return Collect(ok, block, width, height, error);
}

inline ReadResult ReadRegion(const std::string &name, int xmin, int xmax,
                             int ymin, int ymax) {
  unsigned char *block = nullptr;
  int width = 0, height = 0;
  char error[4096] = "";
  const int ok = ReadImage(name.c_str(), &block, &width, &height, xmin, xmax,
                           ymin, ymax, error);
  return Collect(ok, block, width, height, error);
}

inline ReadResult ReadWhole(const std::string &name) {
  return ReadRegion(name, -1, -1, -1, -1);
}

using SizeReader = int (*)(const char *, int *, int *, char *);

// Unlike Collect, this lets the reader write straight into the result, so width and height show
// whatever it stored even when it failed, or -1 if it stored nothing.
inline ReadResult SizeWith(SizeReader reader, const std::string &name) {
  ReadResult result;
  char error[4096] = "";
  result.ok = reader(name.c_str(), &result.width, &result.height, error);
  result.error = error;
  return result;
}

// A TIFF written with libtiff; every field can be left out or set wrong.
struct TiffSpec {
  int width = 8;
  int height = 6;
  int bitsPerSample = 8;
  int samplesPerPixel = 1;
  // Leaves out only the tag. The rows are still laid out by samplesPerPixel, while libtiff assumes
  // 1 when the tag is missing.
  bool writeSamplesPerPixel = true;
  int photometric = PHOTOMETRIC_MINISBLACK;  // -1: no Photometric tag
  int rowsPerStrip = 0;                      // 0: libtiff's default
  int compression = COMPRESSION_NONE;
};

// Writes `samples` (width x samplesPerPixel x bytes per sample per row) as
// the image's rows. Returns false when libtiff refused anything.
inline bool MakeTiff(const std::string &path, const TiffSpec &spec,
                     const std::string &samples) {
  TIFF *tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) return false;
  // TIFFSetField takes variable arguments and cannot convert them, so the 32-bit tags need the
  // exact type.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(spec.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(spec.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bitsPerSample);
  if (spec.writeSamplesPerPixel) {
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samplesPerPixel);
  }
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (spec.photometric >= 0) TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
  // The default strip size is worked out from the row size, so width, depth, samples and
  // compression have to be set before this.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
               spec.rowsPerStrip > 0 ? static_cast<uint32_t>(spec.rowsPerStrip)
                                     : TIFFDefaultStripSize(tiff, 0));
  // Depths must be multiples of 8, as the division drops the rest. 8 pixels of three 16-bit
  // samples give 8 * 3 * 2 = 48 bytes, and samples must hold that many for each row.
  const std::size_t rowBytes = static_cast<std::size_t>(spec.width) *
                               spec.samplesPerPixel * (spec.bitsPerSample / 8);
  std::vector<unsigned char> row(rowBytes);
  bool ok = true;
  for (int y = 0; y < spec.height && ok; ++y) {
    // libtiff takes a non-const buffer and may change it while encoding, so each row is written
    // from a copy.
    std::memcpy(row.data(), samples.data() + y * rowBytes, rowBytes);
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) >= 0;
  }
  // Closing also writes the directory with the tags, and it happens after a failed row too.
  TIFFClose(tiff);
  return ok;
}

// A baseline JPEG of `components` (1 gray, 3 RGB, 4 CMYK) interleaved samples.
inline bool MakeJpeg(const std::string &path, int width, int height,
                     int components, const std::string &samples) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager must be in place before jpeg_create_compress, which can already report
  // errors through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1   ? JCS_GRAYSCALE
                        : components == 3 ? JCS_RGB
                                          : JCS_CMYK;
  // Picks the file's color space from in_color_space, so that must be set first. It also resets
  // the quality, so jpeg_set_quality has to follow.
  jpeg_set_defaults(&info);
  // Even at 95 the coding is lossy, so decoded pixels are close to the samples but not always
  // equal.
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
  // jpeg_write_scanlines advances next_scanline itself, which is why the loop has no counter.
  while (info.next_scanline < info.image_height) {
    std::memcpy(row.data(), samples.data() + info.next_scanline * row.size(),
                row.size());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Writes out the remaining data and the end marker, so it must come before the file is closed.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
  return std::fclose(file) == 0;
}

}  // namespace picfile_test

#endif  // PAIRREG_TESTS_PICFILE_IMAGE_FIXTURES_H
