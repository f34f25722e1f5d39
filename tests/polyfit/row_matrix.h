// row_matrix.h -- a test-owned matrix stored as row pointers, the layout the fit and its SVD work on.
#ifndef POLYFIT_TESTS_ROW_MATRIX_H
#define POLYFIT_TESTS_ROW_MATRIX_H

#include <vector>

namespace polyfit_test {

// rows x cols doubles, zero-filled; rows() hands out the row pointer array.
class RowMatrix {
 public:
  RowMatrix(int rows, int cols)
      : cells_(static_cast<size_t>(rows > 0 ? rows : 0) * (cols > 0 ? cols : 0)),
        pointers_(rows > 0 ? rows : 0), cols_(cols) {
    for (size_t r = 0; r < pointers_.size(); ++r) pointers_[r] = cells_.data() + r * cols_;
  }
  RowMatrix(const RowMatrix &) = delete;
  RowMatrix &operator=(const RowMatrix &) = delete;

  double **rows() { return pointers_.empty() ? nullptr : pointers_.data(); }
  double &at(int r, int c) { return pointers_[r][c]; }
  double at(int r, int c) const { return pointers_[r][c]; }
  int row_count() const { return static_cast<int>(pointers_.size()); }
  int col_count() const { return cols_; }

 private:
  std::vector<double> cells_;
  std::vector<double *> pointers_;
  int cols_;
};

}  // namespace polyfit_test

#endif  // POLYFIT_TESTS_ROW_MATRIX_H
