// held_samples.h -- a section's samples held in memory and handed out as a caller's SampleSource, failing when told.
#ifndef PAIRREG_TESTS_HELD_SAMPLES_H
#define PAIRREG_TESTS_HELD_SAMPLES_H

#include <pairreg/sample_source.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pairreg_test {

class HeldSamples : public pairreg::SampleSource {
 public:
  // `values` row-major, each within `bits` (8 or 16).
  template <typename Value>
  HeldSamples(int width, int height, int bits, const std::vector<Value> &values)
      : width_(width), height_(height), bits_(bits) {
    for (Value v : values) {
      if (bits == 16) {
        const uint16_t native = static_cast<uint16_t>(v);
        const auto *p = reinterpret_cast<const unsigned char *>(&native);
        bytes_.insert(bytes_.end(), p, p + 2);
      } else {
        bytes_.push_back(static_cast<unsigned char>(v));
      }
    }
  }

  std::string Layout(int *width, int *height, int *bits) const override {
    *width = width_;
    *height = height_;
    *bits = bits_;
    return "";
  }

  std::string ReadRows(int first, int count, void *samples) const override {
    if (!failure_.empty()) return failure_;
    const std::size_t row = static_cast<std::size_t>(width_) * (bits_ / 8);
    std::memcpy(samples, bytes_.data() + row * first, row * count);
    return "";
  }

  void Fail(std::string why) { failure_ = std::move(why); }

 private:
  int width_, height_, bits_;
  std::vector<unsigned char> bytes_;
  std::string failure_;
};

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_HELD_SAMPLES_H
