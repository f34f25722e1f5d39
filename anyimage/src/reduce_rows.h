// reduce_rows.h -- every row of a source through the box filter.
#ifndef PAIRREG_ANYIMAGE_REDUCE_ROWS_H
#define PAIRREG_ANYIMAGE_REDUCE_ROWS_H

#include <string>

#include "box_reducer.h"
#include "row_source.h"

namespace anyimage {

enum class RowValues { kAsRead, kUsable };  // kUsable: 0 stays 0, anything else becomes 255

std::string ReduceRows(RowSource &source, RowValues values, BoxReducer *reducer);

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_REDUCE_ROWS_H
