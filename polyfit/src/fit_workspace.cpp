// fit_workspace.cpp -- allocation and release of a Polyfit call's working storage, all or nothing.
#include "fit_workspace.h"

#include <cstdlib>

namespace polyfit {
namespace {

// malloc for `count` doubles or pointers. At least one element is asked for,
// so that an empty block (no points) is never mistaken for a failure by a
// malloc that returns null for size 0. count * size cannot wrap: count is
// an int and size at most 8, far below SIZE_MAX on a 64-bit size_t.
void *AllocateElements(int count, size_t size) {
  const size_t elements = count > 0 ? static_cast<size_t>(count) : 1;
  return std::malloc(elements * size);
}

void FreeRows(double **rows, int count) {
  if (rows == nullptr) return;
  for (int r = 0; r < count; ++r) std::free(rows[r]);
  std::free(rows);
}

// An array of `count` row pointers, each to its own block of `length`
// doubles; null, with nothing left allocated, when any block fails.
double **AllocateRows(int count, int length) {
  double **rows = static_cast<double **>(AllocateElements(count, sizeof(double *)));
  if (rows == nullptr) return nullptr;
  for (int r = 0; r < count; ++r) {
    rows[r] = static_cast<double *>(AllocateElements(length, sizeof(double)));
    if (rows[r] == nullptr) {
      FreeRows(rows, r);
      return nullptr;
    }
  }
  return rows;
}

}  // namespace

bool AllocateWorkspace(FitWorkspace &work, int rows, int cols) {
  work.rows = rows;
  work.cols = cols;
  work.A = AllocateRows(rows, cols);
  work.V = work.A != nullptr ? AllocateRows(cols, cols) : nullptr;
  work.w = work.V != nullptr ? static_cast<double *>(AllocateElements(cols, sizeof(double))) : nullptr;
  work.scratch = work.w != nullptr ? static_cast<double *>(AllocateElements(cols, sizeof(double))) : nullptr;
  if (work.scratch != nullptr) return true;
  FreeWorkspace(work);
  return false;
}

void FreeWorkspace(FitWorkspace &work) {
  std::free(work.scratch);
  std::free(work.w);
  FreeRows(work.V, work.cols);
  FreeRows(work.A, work.rows);
  work.A = work.V = nullptr;
  work.w = work.scratch = nullptr;
}

}  // namespace polyfit
