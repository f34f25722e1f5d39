// memory_source.cpp -- rows of samples a caller holds in memory, handed out like a file's.
#include <algorithm>
#include <cstddef>

#include "row_source.h"

namespace anyimage {
namespace {

// Serves rows from a caller's array through the same interface as the file decoders, so later
// steps need not know where samples come from. Each NextRow call widens or copies one row and
// moves on; nothing here checks for the end.
class MemorySource : public RowSource {
 public:
  explicit MemorySource(const pairreg::GraySamples &samples) : samples_(samples) {
    layout_.width = samples.width;
    layout_.height = samples.height;
    layout_.bits = samples.bits;
  }

  std::string NextRow(uint16_t *gray) override {
    // Widened before multiplying, since 65536 x 65536 samples would overflow an int.
    const std::size_t first = static_cast<std::size_t>(row_++) * layout_.width;
    if (layout_.bits == 8) {
      const auto *bytes = static_cast<const unsigned char *>(samples_.data) + first;
      std::copy(bytes, bytes + layout_.width, gray);
    } else {
      const auto *values = static_cast<const uint16_t *>(samples_.data) + first;
      std::copy(values, values + layout_.width, gray);
    }
    return "";
  }

 private:
  // Holds the caller's pointer, not the samples, so the array must outlive this source.
  pairreg::GraySamples samples_;
  int row_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> OpenMemorySource(const pairreg::GraySamples &samples) {
  return std::make_unique<MemorySource>(samples);
}

}  // namespace anyimage
