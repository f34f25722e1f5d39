// bitmap_source.h -- a PBM or gzip PBM mask as rows of 0 (black, set) and 255 (white).
#ifndef PAIRREG_ANYIMAGE_BITMAP_SOURCE_H
#define PAIRREG_ANYIMAGE_BITMAP_SOURCE_H

#include <memory>
#include <string>

#include "row_source.h"

namespace anyimage {

std::string OpenBitmapSource(const std::string &path, bool gzipped,
                             std::unique_ptr<RowSource> *source);

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_BITMAP_SOURCE_H
