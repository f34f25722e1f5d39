// jpeg_source.cpp -- JPEG rows from picfile's reader, so that a JPEG gives the very bytes ReadImage
// gives.
#include <pairreg/picfile.h>

#include <cstdlib>

#include "picfile_message.h"
#include "row_source.h"

namespace anyimage {
namespace {

// libjpeg decodes the whole image at once; that happens on the first row,
// after the caller has checked the size.
class JpegSource : public RowSource {
 public:
  explicit JpegSource(const std::string &path) : path_(path) {}
  ~JpegSource() override { std::free(pixels_); }
  JpegSource(const JpegSource &) = delete;
  JpegSource &operator=(const JpegSource &) = delete;

  std::string Open() {
    char error[4096] = "";
    if (!ReadJpgImageSize(path_.c_str(), &layout_.width, &layout_.height, error)) {
      return PicfileLine(error);
    }
    return "";
  }

  std::string NextRow(uint16_t *gray) override {
    if (pixels_ == nullptr) {
      char error[4096] = "";
      int width = 0, height = 0;
      if (!ReadJpgImage(path_.c_str(), &pixels_, &width, &height, error)) {
        return PicfileLine(error);
      }
    }
    const unsigned char *row = pixels_ + static_cast<std::size_t>(row_) * layout_.width;
    for (int x = 0; x < layout_.width; ++x) gray[x] = row[x];
    ++row_;
    return "";
  }

 private:
  std::string path_;
  unsigned char *pixels_ = nullptr;
  int row_ = 0;
};

}  // namespace

std::string OpenJpegSource(const std::string &path, std::unique_ptr<RowSource> *source) {
  auto jpeg = std::make_unique<JpegSource>(path);
  if (std::string why = jpeg->Open(); !why.empty()) return why;
  *source = std::move(jpeg);
  return "";
}

}  // namespace anyimage
