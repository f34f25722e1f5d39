// tiff_source.cpp -- TIFF and BigTIFF rows: striped files a scanline at a time, tiled files a row
// of tiles at a time.
#include <pairreg/picfile.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "gray_samples.h"
#include "row_source.h"

namespace anyimage {
namespace {

// libtiff's last error for this file, kept instead of printed.
int KeepError(TIFF *, void *userData, const char *, const char *format, va_list arguments) {
  // The size 256 must stay equal to the length of TiffSource's lastError_, which is the buffer
  // handed in as userData. vsnprintf cuts longer messages and always ends them with a zero byte,
  // and each new error overwrites the one before.
  std::vsnprintf(static_cast<char *>(userData), 256, format, arguments);
  // A nonzero return tells libtiff the message is dealt with, so its global handler does not print
  // it as well.
  return 1;
}

int IgnoreWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// Returns null both when the options cannot be allocated and when the open fails. In the first
// case lastError stays empty, so Open must not count on finding a message there.
TIFF *OpenQuietly(const std::string &path, char *lastError) {
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, lastError);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  // "m": no memory map. A mapped 8 GB section would count its touched pages
  // as the process's own, though only a band is ever needed.
  TIFF *tiff = TIFFOpenExt(path.c_str(), "rm", options);
  // The options can go as soon as the file is open, because libtiff has copied the handlers into
  // the TIFF handle. The lastError buffer is not copied and has to outlive the handle.
  TIFFOpenOptionsFree(options);
  return tiff;
}

// The starting values stand for tags the file does not carry. A missing width or height stays 0,
// which RefusalOf reports as an empty image.
struct TiffFields {
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, channels = 1, format = SAMPLEFORMAT_UINT;
  uint16_t planar = PLANARCONFIG_CONTIG, photometric = PHOTOMETRIC_MINISBLACK;
};

// TIFFGetField leaves its target untouched when a tag is absent, while TIFFGetFieldDefaulted fills
// in the TIFF default. Photometric has no default in libtiff, so a file without it keeps
// min-is-black from TiffFields.
TiffFields FieldsOf(TIFF *tiff) {
  TiffFields f;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.channels);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &f.format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &f.planar);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &f.photometric);
  return f;
}

std::string Bits(int bits) { return std::to_string(bits) + "-bit"; }

// What the file holds, when it is not something this reader turns into gray.
std::string RefusalOf(const TiffFields &f) {
  if (f.width == 0 || f.height == 0) {
    return "holds an empty image (" + std::to_string(f.width) + " x " + std::to_string(f.height) +
           " pixels)";
  }
  // Open casts both sides to int for the layout, so a larger value has to be turned away here.
  if (f.width > INT32_MAX || f.height > INT32_MAX) {
    return "declares " + std::to_string(f.width) + " x " + std::to_string(f.height) +
           " pixels; a side of more than " + std::to_string(INT32_MAX) + " is not read";
  }
  // The sample format is judged before the bit depth, so a 32-bit float file is told about its
  // floating-point samples and not merely that 32 bits are unsupported.
  if (f.format == SAMPLEFORMAT_IEEEFP) {
    return Bits(f.bits) + " floating-point samples are not supported; convert the image to 16-bit";
  }
  if (f.format == SAMPLEFORMAT_INT) {
    return "signed " + Bits(f.bits) +
           " samples are not supported; convert the image to unsigned 16-bit";
  }
  if (f.format != SAMPLEFORMAT_UINT) {
    return "sample format " + std::to_string(f.format) + " is not supported";
  }
  if (f.bits != 8 && f.bits != 16) {
    return Bits(f.bits) + " samples are not supported; only 8- and 16-bit images are read";
  }
  if (f.channels > 4) {
    return std::to_string(f.channels) +
           " samples per pixel are not supported; at most 4 (gray, gray and alpha, RGB, RGBA)";
  }
  // Two samples per pixel pass without a look at photometric; from three on, only RGB is taken, so
  // a three-sample YCbCr file stops here.
  if (f.channels >= 3 && f.photometric != PHOTOMETRIC_RGB) {
    return "photometric interpretation " + std::to_string(f.photometric) + " with " +
           std::to_string(f.channels) + " samples per pixel is not supported; save it as RGB";
  }
  // With a single channel both planar layouts store the same bytes, so the setting matters only
  // from two channels on. The row readers ask for sample plane 0 alone and depend on this check.
  if (f.channels > 1 && f.planar != PLANARCONFIG_CONTIG) {
    return "colour planes stored apart are not supported; save the samples interleaved";
  }
  return "";
}

class TiffSource : public RowSource {
 public:
  explicit TiffSource(const std::string &path) : path_(path) {}
  ~TiffSource() override {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }
  // A copy would close the same handle twice, and libtiff would still write its errors into the
  // first object's lastError_.
  TiffSource(const TiffSource &) = delete;
  TiffSource &operator=(const TiffSource &) = delete;

  // libtiff keeps a pointer to lastError_ for as long as the file is open.
  std::string Open() {
    tiff_ = OpenQuietly(path_, lastError_);
    if (tiff_ == nullptr) {
      return path_ + ": cannot read the TIFF" +
             (lastError_[0] != '\0' ? std::string(": ") + lastError_
                                    : std::string(" (no image in it)"));
    }
    const TiffFields fields = FieldsOf(tiff_);
    // This check has to come before the layout is filled: the int casts, the division of bits by 8
    // and the interleaved row arithmetic all rely on what it rules out.
    if (const std::string refusal = RefusalOf(fields); !refusal.empty()) {
      return path_ + ": " + refusal;
    }
    layout_ = {static_cast<int>(fields.width), static_cast<int>(fields.height), fields.bits,
               fields.channels};
    invert_ = fields.channels == 1 && fields.photometric != PHOTOMETRIC_MINISBLACK;
    // Bytes of one interleaved pixel: 16-bit RGB gives 3 * 2 = 6.
    pixelBytes_ = static_cast<std::size_t>(fields.channels) * (fields.bits / 8);
    // Striped files leave tileHeight_ at 0, and NextRow picks its reader by that.
    if (TIFFIsTiled(tiff_)) {
      TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tileWidth_);
      TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tileHeight_);
      // A zero height would make TiledRow take a remainder by zero, and a zero width would keep
      // its loop over x from advancing.
      if (tileWidth_ == 0 || tileHeight_ == 0) return path_ + ": the TIFF has no tile size";
    }
    return CheckDataHolds();
  }

  // Hands out rows from the top down, one per call; the caller stops after the image's height.
  // row_ moves on only after success, so a failure names the row that could not be read. The
  // samples pointer leads into band_ and holds until the next read.
  std::string NextRow(uint16_t *gray) override {
    const unsigned char *samples = nullptr;
    const std::string why = tileHeight_ > 0 ? TiledRow(&samples) : StripedRow(&samples);
    if (!why.empty()) return why;
    SamplesToGray(samples, layout_.bits, layout_.channels, layout_.width, gray);
    if (invert_) InvertGray(gray, layout_.bits, layout_.width);
    ++row_;
    return "";
  }

 private:
  // A header may declare far more pixels than its strips or tiles could
  // ever decode to: that is told before any row is read.
  std::string CheckDataHolds() const {
    const long long bound = TiffDecodedBytesBound(tiff_);
    // Computed in double because the product can pass 64 bits: two sides of INT32_MAX at 8 bytes a
    // pixel come to about 3.7e19.
    const double declared = static_cast<double>(pixelBytes_) * layout_.width * layout_.height;
    // A negative bound lets the file through, as there is nothing to compare. Otherwise 1000 x
    // 1000 pixels of 8-bit RGB declare 3,000,000 bytes, and a bound of 2,000,000 is refused.
    if (bound < 0 || static_cast<double>(bound) >= declared) return "";
    return path_ + ": the TIFF declares " + std::to_string(layout_.width) + " x " +
           std::to_string(layout_.height) + " pixels, more than its image data can decode to (at most " +
           std::to_string(bound) + " bytes)";
  }

  // The row number counts from 0. For tiles it is the first row of the band being decoded, since
  // TiledRow reads only there.
  std::string Failed(const char *what) const {
    return path_ + ": cannot read " + what + " " + std::to_string(row_) +
           (lastError_[0] != '\0' ? std::string(": ") + lastError_ : std::string());
  }

  std::string StripedRow(const unsigned char **samples) {
    // Sized once, on the first row, and reused for every later scanline.
    if (band_.empty()) band_.resize(static_cast<std::size_t>(TIFFScanlineSize64(tiff_)));
    if (TIFFReadScanline(tiff_, band_.data(), static_cast<uint32_t>(row_), 0) < 0) {
      return Failed("row");
    }
    *samples = band_.data();
    return "";
  }

  // Decodes the whole row of tiles that row_ falls in, once, on its first row.
  std::string TiledRow(const unsigned char **samples) {
    // pixelBytes_ is a size_t, so the product is formed in that width and not in int.
    const std::size_t rowBytes = pixelBytes_ * layout_.width;
    const std::size_t inBand = row_ % tileHeight_;
    if (inBand == 0) {
      // The band keeps the full tile height even at the bottom of the image, because tiles there
      // are padded to full size and the copy below takes all their lines.
      band_.resize(rowBytes * tileHeight_);
      tile_.resize(static_cast<std::size_t>(TIFFTileSize64(tiff_)));
      const std::size_t tileRowBytes = pixelBytes_ * tileWidth_;
      for (uint32_t x = 0; x < static_cast<uint32_t>(layout_.width); x += tileWidth_) {
        if (TIFFReadTile(tiff_, tile_.data(), x, static_cast<uint32_t>(row_), 0, 0) < 0) {
          return Failed("the tiles at row");
        }
        // The last tile may reach past the right edge: at width 1000 with tiles 256 wide, the tile
        // at x = 768 gives 232 pixels and its padding is dropped.
        const std::size_t bytes =
            pixelBytes_ * std::min<std::size_t>(tileWidth_, layout_.width - x);
        for (std::size_t r = 0; r < tileHeight_; ++r) {
          // The two sides have different strides: a tile line is tileRowBytes long, while a band
          // line spans the whole image width and starts this tile's share at x.
          std::copy_n(tile_.data() + r * tileRowBytes, bytes,
                      band_.data() + r * rowBytes + x * pixelBytes_);
        }
      }
    }
    *samples = band_.data() + inBand * rowBytes;
    return "";
  }

  std::string path_;
  TIFF *tiff_ = nullptr;
  char lastError_[256] = "";
  bool invert_ = false;
  std::size_t pixelBytes_ = 1;
  uint32_t tileWidth_ = 0, tileHeight_ = 0;
  int row_ = 0;
  // band_ holds one scanline of a striped file or one full row of tiles; tile_ is the scratch
  // space for a single decoded tile.
  std::vector<unsigned char> band_, tile_;
};

}  // namespace

std::string OpenTiffSource(const std::string &path, std::unique_ptr<RowSource> *source) {
  return OpenInto<TiffSource>(source, path);
}

}  // namespace anyimage
