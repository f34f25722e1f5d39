// section_mask.cpp -- ReadSectionMask: a PBM or an image where 0 is unusable, of the image's size,
// reduced like it.
#include <pairreg/anyimage.h>

#include <algorithm>
#include <new>

#include "file_kind.h"
#include "image_path.h"
#include "reduce_rows.h"
#include "row_source.h"
#include "section_rules.h"

namespace pairreg {
namespace {

// Builds a mask of one byte per reduced pixel from a file, a caller's source or samples in memory.
// Each public function gives Whole a lambda that opens the rows, and both routes meet in
// ReduceMask. There the size is compared with the image's, nonzero values become 255 and the rows
// go through the box filter. Errors travel back as text, and Whole hands the finished mask over
// only when there was none.
std::string OpenMask(const ImageInput &input, std::unique_ptr<anyimage::RowSource> *source) {
  if (input.samples) return anyimage::OpenCallerSource(input.path, *input.samples, source);
  const std::string &name = input.path;
  std::string path;
  if (std::string why = anyimage::FindImageFile(name, anyimage::NameUse::kMask, &path);
      !why.empty()) {
    return why;
  }
  anyimage::FileKind kind = anyimage::FileKind::kUnknown;
  if (std::string why = anyimage::SniffFileKind(path, &kind); !why.empty()) return why;
  // These two kinds are taken here because OpenFoundSource would refuse them. A gzip file is read
  // as a compressed PBM; other kinds go through the ordinary image decoders.
  if (kind == anyimage::FileKind::kPbm || kind == anyimage::FileKind::kGzip) {
    return anyimage::OpenBitmapSource(path, kind == anyimage::FileKind::kGzip, source);
  }
  return anyimage::OpenFoundSource(path, source);
}

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Takes ownership of the source, so the decoder and its open file are released on return, whether
// or not the rows could be read.
std::string ReduceMask(const std::string &path, std::unique_ptr<anyimage::RowSource> source,
                       const std::string &imageName, int fileWidth, int fileHeight, int scale,
                       std::vector<unsigned char> *mask) {
  const anyimage::SampleLayout layout = source->layout();
  // The sizes compared are those before reduction, and both sides must match exactly. Given the
  // same scale as the image, the mask then reduces to the same sides and lines up with it pixel
  // for pixel.
  if (layout.width != fileWidth || layout.height != fileHeight) {
    return path + ": it is " + Size(layout.width, layout.height) + " pixels but " + imageName + " is " +
           Size(fileWidth, fileHeight);
  }
  anyimage::BoxReducer reducer(layout.width, layout.height, scale);
  if (std::string why = anyimage::ReduceRows(*source, anyimage::RowValues::kUsable, &reducer);
      !why.empty()) {
    return why;
  }
  const std::vector<uint16_t> &reduced = reducer.reduced();
  mask->resize(reduced.size());
  // The rows fed in hold only 0 and 255, and a box average of those cannot exceed 255, so each
  // 16-bit value fits in a byte.
  std::copy(reduced.begin(), reduced.end(), mask->begin());
  return "";
}

std::string ReadReducedMask(const ImageInput &input, const std::string &imageName, int fileWidth,
                            int fileHeight, int scale, std::vector<unsigned char> *mask) {
  std::unique_ptr<anyimage::RowSource> source;
  if (std::string why = OpenMask(input, &source); !why.empty()) return why;
  return ReduceMask(input.path, std::move(source), imageName, fileWidth, fileHeight, scale, mask);
}

std::string ReduceSamplesMask(const std::string &name, const GraySamples &samples,
                              const std::string &imageName, int imageWidth, int imageHeight,
                              int scale, std::vector<unsigned char> *mask) {
  // Has to come before OpenMemorySource, which cannot report a failure.
  if (std::string why = anyimage::CheckSamples(name, samples); !why.empty()) return why;
  return ReduceMask(name, anyimage::OpenMemorySource(samples), imageName, imageWidth, imageHeight,
                    scale, mask);
}

// Runs `reduce` into a mask of its own, handed over only when it succeeded.
template <typename Reduce>
std::string Whole(const std::string &path, int scale, std::vector<unsigned char> *mask,
                  Reduce reduce) {
  // Masks do not pass through CheckReadOptions, so a negative scale is refused here, before a
  // reducer is built with it.
  if (scale < 0) return path + ": --scale " + std::to_string(scale) + " must be 0 or more";
  try {
    std::vector<unsigned char> read;
    if (std::string why = reduce(&read); !why.empty()) return why;
    *mask = std::move(read);
    return "";
  } catch (const std::bad_alloc &) {
    return path + ": not enough memory to read the mask at --scale " + std::to_string(scale);
  }
}

}  // namespace

std::string ReadSectionMask(const ImageInput &input, const std::string &imageName, int fileWidth,
                            int fileHeight, int scale, std::vector<unsigned char> *mask) {
  // Capturing by reference is enough, as Whole calls the lambda before it returns and does not
  // keep it.
  return Whole(input.path, scale, mask, [&](std::vector<unsigned char> *read) {
    return ReadReducedMask(input, imageName, fileWidth, fileHeight, scale, read);
  });
}

std::string ReduceSectionMask(const std::string &name, const std::string &imageName,
                              const GraySamples &samples, int imageWidth, int imageHeight,
                              int scale, std::vector<unsigned char> *mask) {
  // The sizes passed on are those of the full image, to be compared with the samples before they
  // are reduced.
  return Whole(name, scale, mask, [&](std::vector<unsigned char> *read) {
    return ReduceSamplesMask(name, samples, imageName, imageWidth, imageHeight, scale, read);
  });
}

}  // namespace pairreg
