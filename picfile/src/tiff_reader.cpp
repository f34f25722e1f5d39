// tiff_reader.cpp -- 8-bit single-sample TIFF: size from the tags, pixels from the strips laid back to back.
#include <pairreg/picfile.h>

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>

#include "message.h"
#include "pixel_count.h"
#include "quiet_tiff.h"
#include "tiff_rows.h"
#include "size_check.h"

namespace {

using picfile::Fail;
using picfile::Shown;
using picfile::ShownName;

// Opens `filename` with libtiff; returns null after writing the message.
TIFF *OpenTiff(const char *filename, char *error) {
  TIFF *tiff = picfile::OpenQuietTiff(filename, "r");
  if (tiff == nullptr) {
    ShownName room;
    Fail(error, "Could not open TIFF image: %s\n", Shown(filename, room));
  }
  return tiff;
}

// Reads ImageWidth and ImageLength; a dimension past INT_MAX cannot be
// handed out as an int and is refused.
int ReadDimensions(TIFF *tiff, const char *filename, int *width, int *height,
                   char *error) {
  ShownName room;
  uint32_t w = 0, h = 0;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) != 1) {
    return Fail(error, "TIFF image %s does not define its width\n",
                Shown(filename, room));
  }
  if (TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) != 1) {
    return Fail(error, "TIFF image %s does not define its height (length)\n",
                Shown(filename, room));
  }
  if (!picfile::CheckedDimensions(w, h, filename, error)) return 0;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return 1;
}

// Checks BitsPerSample (must be 8) and SamplesPerPixel (1 when present).
// An absent BitsPerSample is reported as bps = 0.
int CheckSampleFormat(TIFF *tiff, const char *filename, char *error) {
  ShownName room;
  uint16_t bps = 0, spp = 1;
  if (TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bps) != 1 || bps != 8) {
    return Fail(error,
                "Either undefined or unsupported number of bits per sample "
                "(bps = %d) in tiff image %s\n",
                bps, Shown(filename, room));
  }
  if (TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp) == 1 && spp != 1) {
    return Fail(error,
                "Unsupported number of samples per pixel (spp = %d) in tiff "
                "image %s\n",
                spp, Shown(filename, room));
  }
  return 1;
}

// Decodes every strip into `block`, each right after the bytes of the one
// before, so that a short last strip leaves no gap.
int ReadStrips(TIFF *tiff, unsigned char *block, uint32_t strips,
               tmsize_t stripSize, const char *filename, char *error) {
  tmsize_t offset = 0;
  for (uint32_t s = 0; s < strips; ++s) {
    const tmsize_t got = TIFFReadEncodedStrip(tiff, s, block + offset, stripSize);
    if (got == -1) {
      ShownName room;
      return Fail(error, "Read error on input strip number %d in TIFF file %s\n",
                  static_cast<int>(s), Shown(filename, room));
    }
    offset += got;
  }
  return 1;
}

// Any interpretation other than min-is-black is delivered as min-is-black.
int ApplyPhotometric(TIFF *tiff, unsigned char *block, std::size_t bytes,
                     const char *filename, char *error) {
  uint16_t photometric = 0;
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
    ShownName room;
    return Fail(error,
                "TIFF file %s has an undefined photometric interpretation\n",
                Shown(filename, room));
  }
  if (photometric != PHOTOMETRIC_MINISBLACK) {
    for (std::size_t i = 0; i < bytes; ++i) block[i] = ~block[i];
  }
  return 1;
}

// A header may declare far more pixels than its strips could ever decode
// to (`bound` bytes, -1 for a codec without a bound); that is refused before
// the block is allocated.
int CheckDataHolds(long long bound, int width, int height, int pixels,
                   const char *filename, char *error) {
  if (bound < 0 || bound >= pixels) return 1;
  ShownName room;
  return Fail(error,
              "TIFF file %s declares %d x %d pixels, more than its image "
              "data can decode to (at most %lld bytes)\n",
              Shown(filename, room), width, height, bound);
}

// Checks that `strips` strips of `stripSize` bytes, N x S, fit an int
// (libtiff reports a strip size it cannot compute as 0); returns 0 after
// writing the message.
int CheckStripLayout(uint32_t strips, tmsize_t stripSize, int pixels, int &bytes,
                     const char *filename, char *error) {
  if (picfile::CheckedProduct(strips, stripSize, bytes) && (stripSize > 0 || pixels == 0)) {
    return 1;
  }
  ShownName room;
  return Fail(error, "TIFF file %s has an unsupported size (%lu strips of %lld bytes)\n",
              Shown(filename, room), static_cast<unsigned long>(strips),
              static_cast<long long>(stripSize));
}

// Allocates the block for N x S = `bytes` bytes. The strips of a consistent
// file cover the image; one whose strips do not still yields at least
// `pixels` bytes, and the memory is zeroed so that a strip that decoded
// short leaves no uninitialised bytes behind. Returns null after writing the
// message.
unsigned char *AllocateStrips(int bytes, int pixels, std::size_t &blockBytes,
                              const char *filename, char *error) {
  blockBytes = bytes > pixels ? bytes : pixels;
  auto *block = static_cast<unsigned char *>(std::calloc(blockBytes + 1, 1));
  if (block == nullptr) {
    ShownName room;
    Fail(error,
         "Could not allocate enough memory for the uncompressed image "
         "(bytes = %lu) of TIFF file %s\n",
         static_cast<unsigned long>(bytes), Shown(filename, room));
  }
  return block;
}

// The block of N x S bytes decoded strip by strip, where the data bound
// what it can hold; otherwise the rows as they decode. Returns null after
// writing the message.
unsigned char *ReadPixels(TIFF *tiff, long long bound, int width, int height,
                          int stripBytes, int pixels, std::size_t &blockBytes,
                          const char *filename, char *error) {
  if (bound < 0) {
    blockBytes = static_cast<std::size_t>(pixels);
    return picfile::ReadRowsAsTheyCome(tiff, width, height, filename, error);
  }
  unsigned char *block = AllocateStrips(stripBytes, pixels, blockBytes, filename, error);
  if (block != nullptr &&
      !ReadStrips(tiff, block, TIFFNumberOfStrips(tiff), TIFFStripSize(tiff),
                  filename, error)) {
    std::free(block);
    return nullptr;
  }
  return block;
}

}  // namespace

extern "C" int ReadTiffImageSize(const char *filename, int *width, int *height,
                                 char *error) {
  TIFF *tiff = OpenTiff(filename, error);
  if (tiff == nullptr) return 0;
  const int ok = ReadDimensions(tiff, filename, width, height, error);
  TIFFClose(tiff);
  return ok;
}

extern "C" int ReadTiffImage(const char *filename, unsigned char **image,
                             int *width, int *height, char *error) {
  TIFF *tiff = OpenTiff(filename, error);
  if (tiff == nullptr) return 0;
  int w = 0, h = 0, pixels = 0, bytes = 0;
  const long long bound = TiffDecodedBytesBound(tiff);
  if (!CheckSampleFormat(tiff, filename, error) ||
      !ReadDimensions(tiff, filename, &w, &h, error) ||
      !picfile::CheckedPixelCount(w, h, filename, pixels, error) ||
      !CheckStripLayout(TIFFNumberOfStrips(tiff), TIFFStripSize(tiff), pixels,
                        bytes, filename, error) ||
      !CheckDataHolds(bound, w, h, pixels, filename, error)) {
    TIFFClose(tiff);
    return 0;
  }
  std::size_t blockBytes = 0;
  unsigned char *block = ReadPixels(tiff, bound, w, h, bytes, pixels, blockBytes,
                                    filename, error);
  if (block == nullptr ||
      !ApplyPhotometric(tiff, block, blockBytes, filename, error)) {
    std::free(block);
    TIFFClose(tiff);
    return 0;
  }
  TIFFClose(tiff);
  *image = block;
  *width = w;
  *height = h;
  return 1;
}
