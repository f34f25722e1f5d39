// volume_images.h -- the sections of a volume one at a time: the pages of a multi-page TIFF, or the images a list names.
#ifndef PAIRREG_BENCH_VOLUME_IMAGES_H
#define PAIRREG_BENCH_VOLUME_IMAGES_H

#include <pairreg/sectionncc.h>

#include <string>
#include <vector>

typedef struct tiff TIFF;

// A page of a rendered volume holds data where it is not 0 (the warp's
// fill); an image a list names holds data everywhere.
class VolumeImages {
 public:
  VolumeImages() = default;
  ~VolumeImages();
  VolumeImages(const VolumeImages &) = delete;
  VolumeImages &operator=(const VolumeImages &) = delete;

  // A file starting as a TIFF is a volume, any other a list: one image a
  // line, relative to the list's folder unless absolute. Returns "" or one
  // line.
  std::string Open(const std::string &path);
  // The next section into `image`; false at the end, or with `error` set.
  bool Next(pairreg::CoveredImage *image, std::string *error);

 private:
  bool NextPage(pairreg::CoveredImage *image, std::string *error);

  std::string path_;
  TIFF *tiff_ = nullptr;
  bool pageWaiting_ = false;
  std::vector<std::string> names_;
  std::size_t nextName_ = 0;
};

#endif  // PAIRREG_BENCH_VOLUME_IMAGES_H
