// stack_plot_columns.cpp -- each column the worst of its sections, so that binning hides no bad one.
#include "stack_plot_columns.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

// Folds sections into columns, each keeping its worst values and any flag raised in it. Columns
// start as NaN, and the negated comparisons hold for NaN, so the first finite value always
// replaces it; a plain `value > kept` would never store anything.
void KeepLarger(double value, double &kept) {
  if (std::isfinite(value) && !(kept >= value)) kept = value;
}

void KeepSmaller(double value, double &kept) {
  if (std::isfinite(value) && !(kept <= value)) kept = value;
}

void AddSection(const StackPlotRow &row, StackColumn &column) {
  KeepLarger(row.rms, column.rms);
  KeepLarger(row.p95, column.p95);
  KeepLarger(row.largest, column.largest);
  KeepLarger(row.meanDisplacement, column.displacement);
  column.missing = column.missing || row.state == 1;
  column.leftOut = column.leftOut || row.state == 2;
  if (!row.quality) return;
  KeepLarger(row.pairRms, column.pairRms);
  KeepSmaller(row.nccBefore, column.nccBefore);
  KeepSmaller(row.nccAfter, column.nccAfter);
  column.suspect = column.suspect || row.suspect == 1;
  column.broken = column.broken || row.suspect == 2;
}

}  // namespace

std::vector<StackColumn> StackColumns(const StackPlotRow *rows, int count, int columns) {
  const StackColumn none{NAN, NAN, NAN, NAN, false, false, NAN, NAN, NAN, false, false};
  std::vector<StackColumn> result(columns, none);
  for (int c = 0; c < columns; ++c) {
    const long long first = static_cast<long long>(c) * count / columns;
    const long long next = static_cast<long long>(c + 1) * count / columns;
    // With more columns than sections, `next` can equal `first`; the max still gives the column
    // one section. For 3 sections in 2 columns, column 0 takes section 0 and column 1 takes
    // sections 1 and 2.
    const long long last = std::max(first, next - 1);
    for (long long k = first; k <= last; ++k) AddSection(rows[k], result[c]);
  }
  return result;
}

int SectionColumn(int index, int count, int columns) {
  // Section 0 of 100 over 600 columns spans columns 0 to 5 and gets column 3.
  return static_cast<int>((2LL * index + 1) * columns / (2LL * count));
}

}  // namespace pictures
