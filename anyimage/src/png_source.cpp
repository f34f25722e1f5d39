// png_source.cpp -- PNG rows through libpng: palette and low depths expanded, alpha dropped, 16-bit
// in machine order.
#include <png.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "gray_samples.h"
#include "row_source.h"

namespace anyimage {
namespace {

struct PngTrap {
  char message[256];
};

// Keeps libpng's text and returns to the setjmp of the call that failed;
// libpng's default handler would print it and abort.
[[noreturn]] void ReturnToCaller(png_structp png, png_const_charp text) {
  auto *trap = static_cast<PngTrap *>(png_get_error_ptr(png));
  std::snprintf(trap->message, sizeof trap->message, "%s", text);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

int ChannelsOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_PALETTE:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// Every libpng call sits in a member whose frame holds nothing with a
// destructor, so that the longjmp of an error skips no cleanup.
class PngSource : public RowSource {
 public:
  explicit PngSource(const std::string &path) : path_(path) {}
  ~PngSource() override {
    png_destroy_read_struct(&png_, &info_, nullptr);
    if (file_ != nullptr) std::fclose(file_);
  }
  PngSource(const PngSource &) = delete;
  PngSource &operator=(const PngSource &) = delete;

  std::string Open() {
    file_ = std::fopen(path_.c_str(), "rb");
    if (file_ == nullptr) return path_ + ": cannot open: " + std::strerror(errno);
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &trap_, ReturnToCaller, IgnoreWarning);
    info_ = png_ == nullptr ? nullptr : png_create_info_struct(png_);
    if (info_ == nullptr) return path_ + ": out of memory for the PNG reader";
    if (!ReadHeader()) return Failed();
    if (std::string why = CheckDataHolds(); !why.empty()) return why;
    rowBytes_.resize(png_get_rowbytes(png_, info_));
    return "";
  }

  std::string NextRow(uint16_t *gray) override {
    const unsigned char *samples = nullptr;
    if (passes_ > 1) {
      if (whole_.empty() && !ReadInterlaced()) return Failed();
      samples = whole_.data() + static_cast<std::size_t>(row_) * rowBytes_.size();
    } else {
      if (!ReadRow()) return Failed();
      samples = rowBytes_.data();
    }
    SamplesToGray(samples, layout_.bits, outputChannels_, layout_.width, gray);
    ++row_;
    return "";
  }

 private:
  // The image data are one deflate stream, which no byte of the file can
  // expand past 1032: a header declaring more pixels is told before any row
  // (or, interlaced, the whole image) is allocated.
  std::string CheckDataHolds() const {
    constexpr double kDeflateExpansion = 1032;
    struct stat info;
    if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    const double rowBytes = std::ceil(static_cast<double>(layout_.width) * storedBitsPerPixel_ / 8);
    if (kDeflateExpansion * static_cast<double>(info.st_size) >= rowBytes * layout_.height) return "";
    return path_ + ": the PNG declares " + std::to_string(layout_.width) + " x " +
           std::to_string(layout_.height) + " pixels, more than its " +
           std::to_string(static_cast<long long>(info.st_size)) + " bytes can hold";
  }

  std::string Failed() const { return path_ + ": cannot read the PNG: " + trap_.message; }

  bool ReadHeader() {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_init_io(png_, file_);
    png_read_info(png_, info_);
    const int colorType = png_get_color_type(png_, info_);
    const int depth = png_get_bit_depth(png_, info_);
    layout_.width = static_cast<int>(png_get_image_width(png_, info_));
    layout_.height = static_cast<int>(png_get_image_height(png_, info_));
    layout_.bits = depth == 16 ? 16 : 8;
    layout_.channels = ChannelsOf(colorType);
    storedBitsPerPixel_ = depth * png_get_channels(png_, info_);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    if (colorType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png_);
    if (depth == 16) png_set_swap(png_);
    passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    outputChannels_ = png_get_channels(png_, info_);
    return true;
  }

  bool ReadRow() {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_read_row(png_, rowBytes_.data(), nullptr);
    return true;
  }

  // Interlaced rows are complete only after the last pass: the whole
  // image is decoded at once.
  bool ReadInterlaced() {
    whole_.resize(rowBytes_.size() * layout_.height);
    rows_.resize(layout_.height);
    for (int y = 0; y < layout_.height; ++y) rows_[y] = whole_.data() + y * rowBytes_.size();
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    png_read_image(png_, rows_.data());
    return true;
  }

  std::string path_;
  FILE *file_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  PngTrap trap_{};
  int passes_ = 1, outputChannels_ = 1, row_ = 0, storedBitsPerPixel_ = 8;
  std::vector<unsigned char> rowBytes_, whole_;
  std::vector<png_bytep> rows_;
};

}  // namespace

std::string OpenPngSource(const std::string &path, std::unique_ptr<RowSource> *source) {
  return OpenInto<PngSource>(source, path);
}

}  // namespace anyimage
