// stack_reslice.cpp -- a row and a column copied out of each section's views as the quality pass draws them, no section read or warped again.
#include "stack_reslice.h"

#include <pairreg/pictures.h>

#include <algorithm>
#include <cstddef>

#include "failure_reason.h"

namespace {

void CopyRow(const pairreg::GrayImage &image, int z, std::vector<unsigned char> *rows) {
  const std::size_t width = image.width;
  const auto middle = image.pixels.begin() + static_cast<std::ptrdiff_t>(image.height / 2 * width);
  std::copy(middle, middle + static_cast<std::ptrdiff_t>(width), rows->begin() + z * width);
}

void CopyColumn(const pairreg::GrayImage &image, int z, std::vector<unsigned char> *columns) {
  const std::size_t width = image.width, height = image.height;
  for (std::size_t y = 0; y < height; ++y)
    (*columns)[z * height + y] = image.pixels[y * width + width / 2];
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

void ResliceLines::Take(int z, const FrameViews &views) {
  present_[z] = 1;
  CopyRow(views.before.image, z, &rowsBefore_);
  CopyRow(views.after.image, z, &rowsAfter_);
  CopyColumn(views.before.image, z, &columnsBefore_);
  CopyColumn(views.after.image, z, &columnsAfter_);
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
