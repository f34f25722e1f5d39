// tiff_pages.h -- 8-bit gray pages written one after another into a TIFF file, deflate-compressed.
#ifndef PAIRREG_STACKRENDER_TIFF_PAGES_H
#define PAIRREG_STACKRENDER_TIFF_PAGES_H

#include <pairreg/anyimage.h>
#include <pairreg/voxel_size.h>

#include <string>

typedef struct tiff TIFF;

namespace stackrender {

// Where a page stands in its file; `pages` 0 for a lone image, which is
// not marked as a page of anything.
struct PagePlace {
  int page = 0, pages = 0;
};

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
  std::string Write(const pairreg::GrayImage &image, PagePlace place);
  // Puts what libtiff still holds into the file and closes it.
  std::string Close();

 private:
  std::string Failure(const std::string &what) const;
  void SetTags(const pairreg::GrayImage &image, PagePlace place, int rowsPerStrip);
  void SetScale(PagePlace place);
  bool WriteStrips(const pairreg::GrayImage &image, int rowsPerStrip);

  TIFF *tiff_ = nullptr;
  std::string file_;
  pairreg::VoxelSize voxel_;
  char lastError_[256] = "";
};

}  // namespace stackrender

#endif  // PAIRREG_STACKRENDER_TIFF_PAGES_H
