// row_source.h -- a decoder that hands out an image's rows top to bottom, already gray.
#ifndef PAIRREG_ANYIMAGE_ROW_SOURCE_H
#define PAIRREG_ANYIMAGE_ROW_SOURCE_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <pairreg/anyimage.h>

namespace anyimage {

struct SampleLayout {
  int width = 0, height = 0;
  int bits = 8;      // 8: values 0..255; 16: values 0..65535
  int channels = 1;  // as the file holds them, alpha included
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  const SampleLayout &layout() const { return layout_; }
  // Writes the next row's width gray values; "" or one line naming the file.
  virtual std::string NextRow(uint16_t *gray) = 0;

 protected:
  SampleLayout layout_;
};

// Opens the file `name` stands for (see FindImageFile) by its first bytes
// and reads only what tells its layout; "" or one line naming the file.
std::string OpenRowSource(const std::string &name, std::unique_ptr<RowSource> *source);

// OpenRowSource for a file known to exist under `path`.
std::string OpenFoundSource(const std::string &path, std::unique_ptr<RowSource> *source);

std::string OpenTiffSource(const std::string &path, std::unique_ptr<RowSource> *source);
std::string OpenPngSource(const std::string &path, std::unique_ptr<RowSource> *source);
std::string OpenPgmSource(const std::string &path, std::unique_ptr<RowSource> *source);
std::string OpenJpegSource(const std::string &path, std::unique_ptr<RowSource> *source);
// A PBM or gzip PBM mask: black (set) pixels 0, white 255.
std::string OpenBitmapSource(const std::string &path, bool gzipped,
                             std::unique_ptr<RowSource> *source);

// Rows of samples the caller holds in memory for as long as the source
// lives; never fails.
std::unique_ptr<RowSource> OpenMemorySource(const pairreg::GraySamples &samples);

// Rows of a caller's source, read in bands; messages start with `name`.
std::string OpenCallerSource(const std::string &name, const pairreg::SampleSource &samples,
                             std::unique_ptr<RowSource> *source);

// The caller's samples when `input` has them, else the file it names.
std::string OpenInputSource(const pairreg::ImageInput &input, std::unique_ptr<RowSource> *source);

// Makes a T from `arguments`, opens it with its Open() and hands it over
// only when that succeeded.
template <typename T, typename... Arguments>
std::string OpenInto(std::unique_ptr<RowSource> *source, Arguments &&...arguments) {
  auto opened = std::make_unique<T>(std::forward<Arguments>(arguments)...);
  if (std::string why = opened->Open(); !why.empty()) return why;
  *source = std::move(opened);
  return "";
}

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_ROW_SOURCE_H
