// reduce_rows.cpp -- one row buffer, reused for the whole file.
#include "reduce_rows.h"

#include <vector>

namespace anyimage {

std::string ReduceRows(RowSource &source, RowValues values, BoxReducer *reducer) {
  const SampleLayout &layout = source.layout();
  std::vector<uint16_t> row(layout.width);
  for (int y = 0; y < layout.height; ++y) {
    if (std::string why = source.NextRow(row.data()); !why.empty()) return why;
    if (values == RowValues::kUsable) {
      for (uint16_t &v : row) v = v != 0 ? 255 : 0;
    }
    reducer->AddRow(row.data());
  }
  return "";
}

}  // namespace anyimage
