// volume_images.cpp -- a volume's pages read a scan line at a time through libtiff, a list's images through anyimage.
#include "volume_images.h"

#include <tiffio.h>

#include <cstdint>
#include <fstream>

namespace {

// Hands out a volume's sections in order, from TIFF pages or from listed image files. Open looks
// at the first four bytes and either opens the TIFF or collects the list's names; Next then
// follows whichever was set up. For a TIFF, pageWaiting_ says whether the current directory is
// still to be read.
bool StartsAsTiff(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  char magic[4] = {};
  file.read(magic, 4);
  // The length is given here and below because the signatures hold NUL bytes, where a C string
  // would end.
  const std::string head(magic, 4);
  return head == std::string("II*\0", 4) || head == std::string("MM\0*", 4) ||
         head == std::string("II+\0", 4) || head == std::string("MM\0+", 4);
}

std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string ReadList(const std::string &path, std::vector<std::string> *names) {
  std::ifstream list(path);
  if (!list) return path + ": cannot be read";
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    names->push_back(line[0] == '/' ? line : FolderOf(path) + line);
  }
  return "";
}

}  // namespace

VolumeImages::~VolumeImages() {
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

std::string VolumeImages::Open(const std::string &path) {
  path_ = path;
  if (!StartsAsTiff(path)) return ReadList(path, &names_);
  TIFFSetWarningHandler(nullptr);
  tiff_ = TIFFOpen(path.c_str(), "r");
  pageWaiting_ = tiff_ != nullptr;
  return tiff_ == nullptr ? path + ": not a TIFF libtiff opens" : "";
}

bool VolumeImages::Next(pairreg::CoveredImage *image, std::string *error) {
  if (tiff_ != nullptr) return NextPage(image, error);
  // The end leaves `error` as it was, so a caller tells it from a failure only if `error` was
  // empty before the call.
  if (nextName_ == names_.size()) return false;
  pairreg::GrayImage read;
  *error = pairreg::ReadGrayImage(names_[nextName_++], pairreg::ImageReadOptions{}, &read);
  if (!error->empty()) return false;
  *image = pairreg::CoveredEverywhere(std::move(read));
  return true;
}

bool VolumeImages::NextPage(pairreg::CoveredImage *image, std::string *error) {
  if (!pageWaiting_) return false;
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 1;
  TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff_, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // This has to precede the reading: each row below gets exactly `width` bytes, which wider
  // samples would overrun, and TIFFReadScanline does not read tiled pages.
  if (bits != 8 || samples != 1 || TIFFIsTiled(tiff_)) {
    *error = path_ + ": a page is not 8-bit gray in strips, as a rendered volume's are";
    return false;
  }
  pairreg::GrayImage page{static_cast<int>(width), static_cast<int>(height), {}};
  page.pixels.resize(static_cast<std::size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    if (TIFFReadScanline(tiff_, page.pixels.data() + std::size_t{y} * width, y, 0) < 0) {
      *error = path_ + ": a page cannot be read";
      return false;
    }
  // Moves on only after the last row, since the new directory replaces the one the rows are read
  // from.
  pageWaiting_ = TIFFReadDirectory(tiff_) == 1;
  *image = pairreg::CoveredWhereNonZero(std::move(page));
  return true;
}
