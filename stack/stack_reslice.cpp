// stack_reslice.cpp -- a row and a column copied out of each section's views as the quality pass draws them, no section read or warped again.
#include "stack_reslice.h"

#include <pairreg/pictures.h>

#include <algorithm>
#include <cstddef>

#include "failure_reason.h"

namespace {

// Cuts the middle row and middle column out of a section's two views as one byte string, and files
// that string into four buffers ordered by z, from which the picture is written. LinesOf fixes the
// string's layout and TakeLines splits it by the same offsets, so the two must change together.
// Take does both at once; the static LinesOf also lets the string be made away from the object
// that stores it. Write comes after the lines are taken, as a section not taken keeps its present
// flag at 0.
std::string RowOf(const pairreg::GrayImage &image) {
  const std::size_t width = image.width;
  // The halving comes before the multiplication so that the offset falls on the start of a row: 5
  // rows of 3 pixels give 5 / 2 * 3 = 6, the start of row 2, where 5 * 3 / 2 = 7 would begin
  // inside it.
  const auto middle = image.pixels.begin() + static_cast<std::ptrdiff_t>(image.height / 2 * width);
  return std::string(middle, middle + static_cast<std::ptrdiff_t>(width));
}

std::string ColumnOf(const pairreg::GrayImage &image) {
  const std::size_t width = image.width, height = image.height;
  std::string column(height, '\0');
  for (std::size_t y = 0; y < height; ++y)
    column[y] = static_cast<char>(image.pixels[y * width + width / 2]);
  return column;
}

void Put(const std::string &lines, std::size_t from, std::size_t length, int z,
         std::vector<unsigned char> *into) {
  // Nothing is checked here: z must lie in 0 to count - 1, and `lines` must hold from + length
  // bytes.
  std::copy(lines.begin() + static_cast<std::ptrdiff_t>(from),
            lines.begin() + static_cast<std::ptrdiff_t>(from + length),
            into->begin() + static_cast<std::ptrdiff_t>(z * length));
}

}  // namespace

ResliceLines::ResliceLines(int count, int width, int height)
    : count_(count), width_(width), height_(height), present_(count, 0) {
  const std::size_t sections = count;
  for (std::vector<unsigned char> *rows : {&rowsBefore_, &rowsAfter_})
    rows->resize(sections * width);
  for (std::vector<unsigned char> *columns : {&columnsBefore_, &columnsAfter_})
    columns->resize(sections * height);
}

std::string ResliceLines::LinesOf(const FrameViews &views) {
  return RowOf(views.before.image) + RowOf(views.after.image) + ColumnOf(views.before.image) +
         ColumnOf(views.after.image);
}

void ResliceLines::Take(int z, const FrameViews &views) { TakeLines(z, LinesOf(views)); }

void ResliceLines::TakeLines(int z, const std::string &lines) {
  const std::size_t width = width_, height = height_;
  present_[z] = 1;
  Put(lines, 0, width, z, &rowsBefore_);
  Put(lines, width, width, z, &rowsAfter_);
  // For width 4 and height 3 the rows start at 0 and 4 and the columns at 8 and 11, which ends at
  // 14, the value of LineBytes().
  Put(lines, 2 * width, height, z, &columnsBefore_);
  Put(lines, 2 * width + height, height, z, &columnsAfter_);
}

std::string ResliceLines::Write(const std::string &path) const {
  const StackReslice reslice{count_,
                             width_,
                             height_,
                             present_.data(),
                             rowsBefore_.data(),
                             rowsAfter_.data(),
                             columnsBefore_.data(),
                             columnsAfter_.data()};
  char error[4096];
  if (WriteStackReslicePng(path.c_str(), &reslice, error)) return "";
  return OneLine(error);
}
