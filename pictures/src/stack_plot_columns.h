// stack_plot_columns.h -- a stack's sections spread over, or binned into, the columns of its plot.
#ifndef PAIRREG_STACK_PLOT_COLUMNS_H
#define PAIRREG_STACK_PLOT_COLUMNS_H

#include <pairreg/pictures.h>

#include <vector>

namespace pictures {

// What one column of the plot shows; NaN where no section in it has a value.
struct StackColumn {
  double rms, p95, largest, displacement;
  bool missing, leftOut;
  double pairRms;
  double nccBefore, nccAfter;  // the smallest: binning hides no bad link either
  bool suspect, broken;
};

// `columns` columns over the `count` sections in order: with fewer
// sections than columns each spans several, with more each column holds
// several and shows their largest values (smallest NCC).
std::vector<StackColumn> StackColumns(const StackPlotRow *rows, int count, int columns);

// The column at the middle of section `index`'s span.
int SectionColumn(int index, int count, int columns);

}  // namespace pictures

#endif  // PAIRREG_STACK_PLOT_COLUMNS_H
