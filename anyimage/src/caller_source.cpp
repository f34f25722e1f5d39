// caller_source.cpp -- rows of a caller's SampleSource handed out like a file's, fetched a band at a time.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "row_source.h"
#include "section_rules.h"

namespace anyimage {
namespace {

// Each call into the source may cross into another language and its
// locks; whole sections of ordinary sizes go in one call, the largest in
// bands of about this much.
constexpr std::size_t kBandBytes = std::size_t{64} << 20;

class CallerSource : public RowSource {
 public:
  CallerSource(std::string name, const pairreg::SampleSource &source)
      : name_(std::move(name)), source_(source) {}

  std::string Open() {
    if (std::string why = source_.Layout(&layout_.width, &layout_.height, &layout_.bits);
        !why.empty())
      return name_ + ": " + why;
    pairreg::GraySamples shape;
    shape.data = this;  // only the layout is checked here
    shape.bits = layout_.bits;
    shape.width = layout_.width;
    shape.height = layout_.height;
    if (std::string why = CheckSamples(name_, shape); !why.empty()) return why;
    rowBytes_ = static_cast<std::size_t>(layout_.width) * (layout_.bits / 8);
    bandRows_ = static_cast<int>(
        std::clamp<std::size_t>(kBandBytes / rowBytes_, 1, static_cast<std::size_t>(layout_.height)));
    return "";
  }

  std::string NextRow(uint16_t *gray) override {
    if (row_ == bandFirst_ + bandCount_) {
      if (std::string why = FetchBand(); !why.empty()) return why;
    }
    const unsigned char *row = band_.data() + (row_++ - bandFirst_) * rowBytes_;
    if (layout_.bits == 8) {
      std::copy(row, row + layout_.width, gray);
    } else {
      std::memcpy(gray, row, rowBytes_);
    }
    return "";
  }

 private:
  std::string FetchBand() {
    bandFirst_ = row_;
    bandCount_ = std::min(bandRows_, layout_.height - row_);
    band_.resize(rowBytes_ * bandCount_);
    if (std::string why = source_.ReadRows(bandFirst_, bandCount_, band_.data()); !why.empty()) {
      bandCount_ = 0;
      return name_ + ": " + why;
    }
    return "";
  }

  std::string name_;
  const pairreg::SampleSource &source_;
  std::size_t rowBytes_ = 0;
  int bandRows_ = 1, bandFirst_ = 0, bandCount_ = 0, row_ = 0;
  std::vector<unsigned char> band_;
};

}  // namespace

std::string OpenCallerSource(const std::string &name, const pairreg::SampleSource &samples,
                             std::unique_ptr<RowSource> *source) {
  return OpenInto<CallerSource>(source, name, samples);
}

std::string OpenInputSource(const pairreg::ImageInput &input, std::unique_ptr<RowSource> *source) {
  if (input.samples) return OpenCallerSource(input.path, *input.samples, source);
  return OpenRowSource(input.path, source);
}

}  // namespace anyimage
