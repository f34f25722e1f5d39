// picfile_source.cpp -- JPEG images and PBM masks through picfile's own readers, decoded whole once
// the size has been checked.
#include <pairreg/picfile.h>

#include <cstdlib>

#include "picfile_message.h"
#include "row_source.h"

namespace anyimage {
namespace {

using SizeReader = int (*)(const char *, int *, int *, char *);
using BlockReader = int (*)(const char *, unsigned char **, int *, int *, char *);

// A JPEG through picfile gives the very bytes ReadImage gives. In a PBM a
// set bit is a black pixel, what a person paints over folds and cracks:
// set becomes 0 (unusable), clear 255.
enum class BlockKind { kBytes, kBits };

class PicfileSource : public RowSource {
 public:
  PicfileSource(const std::string &path, SizeReader sizeReader, BlockReader blockReader,
                BlockKind kind)
      : path_(path), sizeReader_(sizeReader), blockReader_(blockReader), kind_(kind) {}
  ~PicfileSource() override { std::free(block_); }
  PicfileSource(const PicfileSource &) = delete;
  PicfileSource &operator=(const PicfileSource &) = delete;

  std::string Open() {
    char error[4096] = "";
    if (!sizeReader_(path_.c_str(), &layout_.width, &layout_.height, error)) {
      return PicfileLine(path_, error);
    }
    return "";
  }

  std::string NextRow(uint16_t *gray) override {
    if (block_ == nullptr) {
      char error[4096] = "";
      int width = 0, height = 0;
      if (!blockReader_(path_.c_str(), &block_, &width, &height, error)) {
        return PicfileLine(path_, error);
      }
    }
    if (kind_ == BlockKind::kBytes) {
      const unsigned char *row = block_ + static_cast<std::size_t>(row_) * layout_.width;
      for (int x = 0; x < layout_.width; ++x) gray[x] = row[x];
    } else {
      const unsigned char *row = block_ + (static_cast<std::size_t>(layout_.width) + 7) / 8 * row_;
      for (int x = 0; x < layout_.width; ++x) {
        gray[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
      }
    }
    ++row_;
    return "";
  }

 private:
  std::string path_;
  SizeReader sizeReader_;
  BlockReader blockReader_;
  BlockKind kind_;
  unsigned char *block_ = nullptr;
  int row_ = 0;
};

}  // namespace

std::string OpenJpegSource(const std::string &path, std::unique_ptr<RowSource> *source) {
  return OpenInto<PicfileSource>(source, path, ReadJpgImageSize, ReadJpgImage, BlockKind::kBytes);
}

std::string OpenBitmapSource(const std::string &path, bool gzipped,
                             std::unique_ptr<RowSource> *source) {
  return OpenInto<PicfileSource>(source, path, gzipped ? ReadPbmgzBitmapSize : ReadPbmBitmapSize,
                                 gzipped ? ReadPbmgzBitmap : ReadPbmBitmap, BlockKind::kBits);
}

}  // namespace anyimage
