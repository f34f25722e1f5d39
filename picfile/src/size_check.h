// size_check.h -- products of header values checked before anything is allocated.
#ifndef PICFILE_SIZE_CHECK_H
#define PICFILE_SIZE_CHECK_H

#include <climits>

namespace picfile {

// Stores a * b in `product` and returns true when both factors are
// non-negative and the product fits an int; returns false otherwise, so
// that a hostile header never reaches malloc or a read with a wrapped size.
inline bool CheckedProduct(long long a, long long b, int &product) {
  if (a < 0 || b < 0) return false;
  if (b != 0 && a > INT_MAX / b) return false;
  product = static_cast<int>(a * b);
  return true;
}

}  // namespace picfile

#endif  // PICFILE_SIZE_CHECK_H
