// stack_reslice.h -- OUTDIR/stack_reslice.png: the stack cut along z through its frame's middle row and column, before and after the solve, from the views the quality pass draws anyway.
#ifndef PAIRREG_STACK_STACK_RESLICE_H
#define PAIRREG_STACK_STACK_RESLICE_H

#include <string>
#include <vector>

#include "frame_views.h"

// Each section's middle row and middle column of both its views, in z order.
class ResliceLines {
 public:
  ResliceLines() = default;
  // `count` sections, each missing until taken, in a frame of width x
  // height pixels as the views are drawn.
  ResliceLines(int count, int width, int height);

  // Section z's lines from its views, drawn in that frame.
  void Take(int z, const FrameViews &views);

  // The same lines as bytes, to be taken where the views were not drawn:
  // the rows before and after, then the columns before and after.
  static std::string LinesOf(const FrameViews &views);
  int LineBytes() const { return 2 * (width_ + height_); }
  void TakeLines(int z, const std::string &lines);

  // The picture (pairreg/pictures.h), written whole. Returns "" or one line.
  std::string Write(const std::string &path) const;

 private:
  int count_ = 0, width_ = 0, height_ = 0;
  std::vector<unsigned char> present_;
  std::vector<unsigned char> rowsBefore_, rowsAfter_, columnsBefore_, columnsAfter_;
};

#endif  // PAIRREG_STACK_STACK_RESLICE_H
