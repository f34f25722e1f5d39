// row_bands.cpp -- bands of 32 rows as the pool's tasks.
#include "row_bands.h"

#include <algorithm>

#include "worker_pool.h"

namespace pairreg {

namespace {

constexpr int kBandRows = 32;

}  // namespace

void ForRowBands(WorkerPool *pool, int count, const std::function<void(int, int)> &rows) {
  // Rounds up, so the last band may be short: 70 rows give 3 bands, the last one 64 to 69.
  const int bands = (count + kBandRows - 1) / kBandRows;
  const auto band = [&](int b) { rows(b * kBandRows, std::min(count, (b + 1) * kBandRows)); };
  if (pool == nullptr || bands < 2) {
    for (int b = 0; b < bands; ++b) band(b);
    return;
  }
  using Band = decltype(band);
  // The tasks get a bare pointer to `band`, a local that refers to `rows`, so this call must
  // outlast them.
  pool->Launch([](void *context, int task, int) { (*static_cast<const Band *>(context))(task); },
               const_cast<void *>(static_cast<const void *>(&band)), bands);
  pool->Wait(true);
}

}  // namespace pairreg
