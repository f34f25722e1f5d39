// bitmap_source.cpp -- PBM masks through picfile's bitmap readers, read whole once the size has
// been checked.
#include "bitmap_source.h"

#include <pairreg/picfile.h>

#include <cstdlib>

#include "picfile_message.h"

namespace anyimage {
namespace {

// In a PBM a set bit is a black pixel: what a person paints over folds
// and cracks, so set is unusable.
class BitmapSource : public RowSource {
 public:
  BitmapSource(const std::string &path, bool gzipped) : path_(path), gzipped_(gzipped) {}
  ~BitmapSource() override { std::free(bits_); }
  BitmapSource(const BitmapSource &) = delete;
  BitmapSource &operator=(const BitmapSource &) = delete;

  std::string Open() {
    char error[4096] = "";
    const auto sizeReader = gzipped_ ? ReadPbmgzBitmapSize : ReadPbmBitmapSize;
    if (!sizeReader(path_.c_str(), &layout_.width, &layout_.height, error)) {
      return PicfileLine(error);
    }
    return "";
  }

  std::string NextRow(uint16_t *gray) override {
    if (bits_ == nullptr) {
      char error[4096] = "";
      int width = 0, height = 0;
      const auto reader = gzipped_ ? ReadPbmgzBitmap : ReadPbmBitmap;
      if (!reader(path_.c_str(), &bits_, &width, &height, error)) return PicfileLine(error);
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(layout_.width) + 7) / 8;
    const unsigned char *row = bits_ + rowBytes * row_;
    for (int x = 0; x < layout_.width; ++x) {
      const bool set = (row[x >> 3] >> (7 - (x & 7))) & 1;
      gray[x] = set ? 0 : 255;
    }
    ++row_;
    return "";
  }

 private:
  std::string path_;
  bool gzipped_;
  unsigned char *bits_ = nullptr;
  int row_ = 0;
};

}  // namespace

std::string OpenBitmapSource(const std::string &path, bool gzipped,
                             std::unique_ptr<RowSource> *source) {
  auto bitmap = std::make_unique<BitmapSource>(path, gzipped);
  if (std::string why = bitmap->Open(); !why.empty()) return why;
  *source = std::move(bitmap);
  return "";
}

}  // namespace anyimage
