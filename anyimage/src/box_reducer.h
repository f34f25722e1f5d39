// box_reducer.h -- 2^S x 2^S block means of rows fed top to bottom, one band of sums held at a
// time.
#ifndef PAIRREG_ANYIMAGE_BOX_REDUCER_H
#define PAIRREG_ANYIMAGE_BOX_REDUCER_H

#include <cstdint>
#include <vector>

namespace anyimage {

// Side of the image reduced by 2^scale: blocks at the edge count too.
int ReducedSide(int side, int scale);

class BoxReducer {
 public:
  BoxReducer(int width, int height, int scale);
  // `row` holds `width` values; rows come top to bottom.
  void AddRow(const uint16_t *row);
  int width() const { return reducedWidth_; }
  int height() const { return reducedHeight_; }
  // The reduced image once every row is in: each value the block's mean,
  // rounded half up. It grows as the rows come, never ahead of them, so
  // that a header declaring more than the file holds costs no memory.
  std::vector<uint16_t> &reduced() { return reduced_; }

 private:
  void EmitBand();
  void MakeRoom(std::size_t values);

  int width_, height_, scale_, reducedWidth_, reducedHeight_;
  int rowsInBand_ = 0, nextRow_ = 0;
  std::vector<uint64_t> sums_;
  std::vector<uint16_t> reduced_;
};

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_BOX_REDUCER_H
