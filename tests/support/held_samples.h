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
    const std::size_t size = bits / 8;
    bytes_.resize(values.size() * size);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const uint16_t value = static_cast<uint16_t>(values[i]);
      if (size == 2) {
        std::memcpy(bytes_.data() + 2 * i, &value, 2);  // in the machine's order
      } else {
        bytes_[i] = static_cast<unsigned char>(value);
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
