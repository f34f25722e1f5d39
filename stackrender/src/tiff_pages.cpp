// tiff_pages.cpp -- TiffPages: libtiff's writer with its messages kept, strips compressed with deflate.
#include "tiff_pages.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imagej_description.h"

namespace stackrender {
namespace {

// Strips of about this many bytes give deflate room to work while keeping
// a reader's unit of decoding small.
constexpr int kStripBytes = 256 * 1024;

int KeepError(TIFF *, void *userData, const char *, const char *format, va_list arguments) {
  std::vsnprintf(static_cast<char *>(userData), 256, format, arguments);
  return 1;
}

int IgnoreWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

}  // namespace

PagePixels PixelsOf(const pairreg::GrayImage &image) {
  return {image.width, image.height, 8, image.pixels.data()};
}

PagePixels PixelsOf(const pairreg::GrayPage &page) {
  const void *data = page.bits == 16 ? static_cast<const void *>(page.pixels16.data())
                                     : static_cast<const void *>(page.pixels8.data());
  return {page.width, page.height, page.bits, data};
}

TiffPages::~TiffPages() {
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

std::string TiffPages::Failure(const std::string &what) const {
  std::string line = file_ + ": " + what;
  if (lastError_[0] != '\0') line += ": " + std::string(lastError_);
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

std::string TiffPages::Open(const std::string &file, bool big, const pairreg::VoxelSize &voxel) {
  file_ = file;
  voxel_ = voxel;
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return Failure("not enough memory to open the TIFF");
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, lastError_);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  tiff_ = TIFFOpenExt(file.c_str(), big ? "w8" : "w", options);
  TIFFOpenOptionsFree(options);
  return tiff_ == nullptr ? Failure("cannot create the TIFF") : "";
}

void TiffPages::SetTags(const PagePixels &image, PagePlace place, int rowsPerStrip) {
  TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(tiff_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, image.bits);
  TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  // The fastest level: on section texture a tenth larger than the default
  // level, and three and a half times as fast, where a stack's volume runs
  // to hundreds of gigabytes.
  TIFFSetField(tiff_, TIFFTAG_ZIPQUALITY, 1);
  TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rowsPerStrip));
  SetScale(place);
  if (place.pages == 0) return;
  TIFFSetField(tiff_, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  TIFFSetField(tiff_, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(std::min(place.page, 65535)),
               static_cast<uint16_t>(std::min(place.pages, 65535)));
}

// Pixels per unit, with no TIFF resolution unit: TIFF names only inches
// and centimetres, and ImageJ takes the unit from the description.
void TiffPages::SetScale(PagePlace place) {
  if (voxel_.Known()) {
    TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, 1.0 / voxel_.x);
    TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, 1.0 / voxel_.y);
    TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
  }
  const std::string description = ImageJDescription(place.pages, voxel_);
  if (place.page == 0 && !description.empty())
    TIFFSetField(tiff_, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
}

// The predictor differences a strip in place: each goes through a copy so
// that the caller's pixels stay as they were.
bool TiffPages::WriteStrips(const PagePixels &image, int rowsPerStrip) {
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * (image.bits / 8);
  const std::size_t stripBytes = rowsPerStrip * rowBytes;
  std::vector<unsigned char> strip(stripBytes);
  const std::size_t total = image.height * rowBytes;
  const auto *pixels = static_cast<const unsigned char *>(image.data);
  uint32_t index = 0;
  for (std::size_t start = 0; start < total; start += stripBytes, ++index) {
    const std::size_t bytes = std::min(stripBytes, total - start);
    std::memcpy(strip.data(), pixels + start, bytes);
    if (TIFFWriteEncodedStrip(tiff_, index, strip.data(), static_cast<tmsize_t>(bytes)) < 0)
      return false;
  }
  return true;
}

std::string TiffPages::Write(const PagePixels &image, PagePlace place) {
  const long long rowBytes = std::max(1LL, static_cast<long long>(image.width) * (image.bits / 8));
  const int rowsPerStrip =
      static_cast<int>(std::clamp<long long>(kStripBytes / rowBytes, 1, image.height));
  SetTags(image, place, rowsPerStrip);
  const std::string which = place.pages == 0 ? "the image" : "page " + std::to_string(place.page);
  if (!WriteStrips(image, rowsPerStrip) || TIFFWriteDirectory(tiff_) != 1)
    return Failure("cannot write " + which);
  return "";
}

std::string TiffPages::Close() {
  const bool flushed = TIFFFlush(tiff_) == 1;
  TIFFClose(tiff_);
  tiff_ = nullptr;
  return flushed ? "" : Failure("cannot finish the TIFF");
}

}  // namespace stackrender
