// box_reducer.cpp -- sums per output column over a band of 2^S rows; the band becomes one output
// row.
#include "box_reducer.h"

#include <algorithm>

namespace anyimage {

// Shrinks an image by averaging square blocks while its rows stream in. AddRow adds each row into
// one running sum per output column, and once a band is full or the image ends, EmitBand turns the
// sums into one output row and clears them. Rows must therefore come in order, exactly as many as
// the height.
int ReducedSide(int side, int scale) {
  const int64_t block = int64_t{1} << std::min(scale, 40);
  return static_cast<int>((side + block - 1) / block);
}

BoxReducer::BoxReducer(int width, int height, int scale)
    : width_(width),
      height_(height),
      scale_(scale),
      reducedWidth_(ReducedSide(width, scale)),
      reducedHeight_(ReducedSide(height, scale)),
      sums_(scale > 0 ? reducedWidth_ : 0) {}

// Doubles the room, up to the whole reduced image: memory follows the rows
// read, and the last step lands on the exact size.
void BoxReducer::MakeRoom(std::size_t values) {
  const std::size_t wanted = reduced_.size() + values;
  if (wanted <= reduced_.capacity()) return;
  const std::size_t whole = static_cast<std::size_t>(reducedWidth_) * reducedHeight_;
  reduced_.reserve(std::min(whole, std::max(wanted, 2 * reduced_.capacity())));
}

void BoxReducer::AddRow(const uint16_t *row) {
  if (scale_ == 0) {
    MakeRoom(width_);
    reduced_.insert(reduced_.end(), row, row + width_);
    ++nextRow_;
    return;
  }
  for (int x = 0; x < width_; ++x) sums_[x >> scale_] += row[x];
  ++rowsInBand_;
  ++nextRow_;
  if (rowsInBand_ == (1 << scale_) || nextRow_ == height_) EmitBand();
}

void BoxReducer::EmitBand() {
  const int block = 1 << scale_;
  MakeRoom(reducedWidth_);
  for (int bx = 0; bx < reducedWidth_; ++bx) {
    const uint64_t columns = std::min(block, width_ - bx * block);
    const uint64_t count = columns * rowsInBand_;
    reduced_.push_back(static_cast<uint16_t>((sums_[bx] + count / 2) / count));
  }
  std::fill(sums_.begin(), sums_.end(), 0);
  rowsInBand_ = 0;
}

}  // namespace anyimage
