// tiff_pages.h -- 8- or 16-bit gray pages written one after another into a TIFF file, deflate-compressed.
#ifndef PAIRREG_STACKRENDER_TIFF_PAGES_H
#define PAIRREG_STACKRENDER_TIFF_PAGES_H

#include <pairreg/anyimage.h>
#include <pairreg/stackrender.h>
#include <pairreg/voxel_size.h>

#include <string>

typedef struct tiff TIFF;

namespace stackrender {

// Where a page stands in its file; `pages` 0 for a lone image, which is
// not marked as a page of anything.
struct PagePlace {
  int page = 0, pages = 0;
};

// The pixels of one page, the caller's: width x height values of `bits`
// (8, or 16 in the machine's order), row-major.
struct PagePixels {
  int width = 0, height = 0, bits = 8;
  const void *data = nullptr;
};
PagePixels PixelsOf(const pairreg::GrayImage &image);
PagePixels PixelsOf(const pairreg::GrayPage &page);

// Each function returns "" or one line that names the file.
class TiffPages {
 public:
  TiffPages() = default;
  ~TiffPages();
  TiffPages(const TiffPages &) = delete;
  TiffPages &operator=(const TiffPages &) = delete;

  // Creates `file`, a BigTIFF when `big`, its pages of voxels of `voxel`
  // (checked by the caller) when that is known.
  std::string Open(const std::string &file, bool big, const pairreg::VoxelSize &voxel = {});
  std::string Write(const PagePixels &image, PagePlace place);
  // Puts what libtiff still holds into the file and closes it.
  std::string Close();

 private:
  std::string Failure(const std::string &what) const;
  void SetTags(const PagePixels &image, PagePlace place, int rowsPerStrip);
  void SetScale(PagePlace place);
  bool WriteStrips(const PagePixels &image, int rowsPerStrip);

  TIFF *tiff_ = nullptr;
  std::string file_;
  pairreg::VoxelSize voxel_;
  char lastError_[256] = "";
};

}  // namespace stackrender

#endif  // PAIRREG_STACKRENDER_TIFF_PAGES_H
