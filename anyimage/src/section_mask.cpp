// section_mask.cpp -- ReadSectionMask: a PBM or an image where 0 is unusable, of the image's size,
// reduced like it.
#include <pairreg/anyimage.h>

#include <algorithm>
#include <new>

#include "file_kind.h"
#include "reduce_rows.h"
#include "row_source.h"

namespace pairreg {
namespace {

std::string OpenMask(const std::string &path, std::unique_ptr<anyimage::RowSource> *source) {
  anyimage::FileKind kind = anyimage::FileKind::kUnknown;
  if (std::string why = anyimage::SniffFileKind(path, &kind); !why.empty()) return why;
  if (kind == anyimage::FileKind::kPbm || kind == anyimage::FileKind::kGzip) {
    return anyimage::OpenBitmapSource(path, kind == anyimage::FileKind::kGzip, source);
  }
  return anyimage::OpenRowSource(path, source);
}

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string ReadReducedMask(const std::string &path, const std::string &imageName, int fileWidth,
                            int fileHeight, int scale, std::vector<unsigned char> *mask) {
  if (scale < 0) return path + ": --scale " + std::to_string(scale) + " must be 0 or more";
  std::unique_ptr<anyimage::RowSource> source;
  if (std::string why = OpenMask(path, &source); !why.empty()) return why;
  const anyimage::SampleLayout layout = source->layout();
  if (layout.width != fileWidth || layout.height != fileHeight) {
    return path + " is " + Size(layout.width, layout.height) + " pixels but " + imageName + " is " +
           Size(fileWidth, fileHeight);
  }
  anyimage::BoxReducer reducer(layout.width, layout.height, scale);
  if (std::string why = anyimage::ReduceRows(*source, anyimage::RowValues::kUsable, &reducer);
      !why.empty()) {
    return why;
  }
  const std::vector<uint16_t> &reduced = reducer.reduced();
  mask->resize(reduced.size());
  std::copy(reduced.begin(), reduced.end(), mask->begin());
  return "";
}

}  // namespace

std::string ReadSectionMask(const std::string &path, const std::string &imageName, int fileWidth,
                            int fileHeight, int scale, std::vector<unsigned char> *mask) {
  try {
    std::vector<unsigned char> read;
    if (std::string why = ReadReducedMask(path, imageName, fileWidth, fileHeight, scale, &read);
        !why.empty()) {
      return why;
    }
    *mask = std::move(read);
    return "";
  } catch (const std::bad_alloc &) {
    return path + ": not enough memory to read the mask at --scale " + std::to_string(scale);
  }
}

}  // namespace pairreg
