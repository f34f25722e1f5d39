// row_bands.h -- a plane's rows in bands on the worker pool, for passes whose every output pixel depends on their input alone.
#ifndef PAIRREG_REFINE_ROW_BANDS_H
#define PAIRREG_REFINE_ROW_BANDS_H

#include <functional>

namespace pairreg {

class WorkerPool;

// rows(first, end) for bands of rows covering 0 .. count - 1, on `pool`
// when given, in order on the caller's thread when not: the bands may run
// on any thread in any order and give the same planes.
void ForRowBands(WorkerPool *pool, int count, const std::function<void(int, int)> &rows);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_ROW_BANDS_H
