// image_writer.cpp -- WriteImage: a grayscale image stored as TIFF (plain or deflate) or binary PGM, chosen by name.
#include <pairreg/picfile.h>

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "block_write.h"
#include "image_name.h"
#include "message.h"
#include "pixel_count.h"
#include "quiet_tiff.h"

namespace {

using picfile::Fail;
using picfile::Shown;
using picfile::ShownName;

int SetTiffTags(TIFF *tiff, int width, int height, int compression,
                char *error) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  if (compression == 0) {
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  } else if (compression == 1) {
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  } else {
    return Fail(error, "Unsupported compression method: %d\n", compression);
  }
  // 0xFFFFFFFF asks libtiff for its default strip height.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
               TIFFDefaultStripSize(tiff, 0xFFFFFFFFu));
  return 1;
}

int WriteTiff(const char *filename, const unsigned char *image, int width,
              int height, int compression, char *error) {
  ShownName room;
  TIFF *tiff = picfile::OpenQuietTiff(filename, "w");
  if (tiff == nullptr) {
    return Fail(error, "Could not open file %s for writing\n",
                Shown(filename, room));
  }
  if (!SetTiffTags(tiff, width, height, compression, error)) {
    TIFFClose(tiff);
    return 0;
  }
  // The horizontal predictor differences a scanline in place: each row goes
  // through a copy so that the caller's pixels stay as they were.
  auto *row = static_cast<unsigned char *>(std::malloc(width + 1u));
  if (row == nullptr) {
    TIFFClose(tiff);
    return Fail(error, "Could not write to tif file %s\n", Shown(filename, room));
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(row, image + static_cast<std::size_t>(y) * width, width);
    if (TIFFWriteScanline(tiff, row, static_cast<uint32_t>(y), 0) < 0) {
      std::free(row);
      TIFFClose(tiff);
      return Fail(error, "Could not write to tif file %s\n", Shown(filename, room));
    }
  }
  std::free(row);
  // The last strip and the directory reach the file only here; a failure
  // now would otherwise leave a broken file behind a success.
  const int flushed = TIFFFlush(tiff);
  TIFFClose(tiff);
  if (flushed != 1) {
    return Fail(error, "Could not write to tif file %s\n", Shown(filename, room));
  }
  return 1;
}

int WritePgm(const char *filename, const unsigned char *image, int width,
             int height, int pixels, char *error) {
  return picfile::WriteHeaderAndBlock(
      filename, "Could not open file %s for writing\n", image,
      static_cast<std::size_t>(pixels), error, "P5\n%d %d\n255\n", width, height);
}

}  // namespace

extern "C" int WriteImage(const char *filename, const unsigned char *image,
                          int width, int height, int compression,
                          char *error) {
  ShownName room;
  const std::size_t length = std::strlen(filename);
  if (length <= 4) {
    return Fail(error, "Image filename is too short: %s\n", Shown(filename, room));
  }
  const bool tiff = picfile::IsTiffName(filename, length);
  const bool pgm = !tiff && picfile::NameEndsWith(filename, length, ".pgm", false);
  if (!tiff && !pgm) {
    return Fail(error, "Unrecognized file extension for image file %s\n",
                Shown(filename, room));
  }
  // Rows are addressed as y * width: a size whose product does not fit is
  // refused before anything is created.
  int pixels = 0;
  if (!picfile::CheckedPixelCount(width, height, filename, pixels, error)) {
    return 0;
  }
  if (tiff) return WriteTiff(filename, image, width, height, compression, error);
  return WritePgm(filename, image, width, height, pixels, error);
}
