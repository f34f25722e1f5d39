// section_image.cpp -- ReadSectionImage: open by content, check the size, reduce while reading, map
// to bytes.
#include <pairreg/anyimage.h>

#include <functional>
#include <memory>
#include <new>

#include "gray_mapping.h"
#include "reduce_rows.h"
#include "row_source.h"
#include "section_rules.h"

namespace pairreg {
namespace {

// Sections must have the sizes the registration takes; other images (what
// a tool only resamples or measures) any size at all.
enum class SizeRule { kSection, kAny };

// Opens the rows of a file, or of samples in memory.
using SourceOpener = std::function<std::string(std::unique_ptr<anyimage::RowSource> *)>;

// The file's values reduced, as read; `layout` says what the file held.
std::string ReduceValues(const std::string &path, const SourceOpener &open,
                         const ImageReadOptions &options, SizeRule rule,
                         std::unique_ptr<anyimage::BoxReducer> *reducer,
                         anyimage::SampleLayout *layout) {
  // Options are refused before anything is opened, so a negative scale never reaches ReducedSide
  // or BoxReducer.
  if (std::string why = anyimage::CheckReadOptions(path, options); !why.empty()) return why;
  std::unique_ptr<anyimage::RowSource> source;
  if (std::string why = open(&source); !why.empty()) return why;
  *layout = source->layout();
  // The layout is known as soon as the source is open, so a section of the wrong size is turned
  // away before the reducer is built or a row is asked for.
  if (rule == SizeRule::kSection) {
    if (std::string why =
            anyimage::CheckSectionSize(path, layout->width, layout->height, options.scale);
        !why.empty()) {
      return why;
    }
  }
  auto reduced =
      std::make_unique<anyimage::BoxReducer>(layout->width, layout->height, options.scale);
  // The reducer stays local until the last row is in. A row that fails to decode therefore leaves
  // *reducer as it was, and no half-filled reduction gets out.
  if (std::string why = anyimage::ReduceRows(*source, anyimage::RowValues::kAsRead, reduced.get());
      !why.empty()) {
    return why;
  }
  *reducer = std::move(reduced);
  return "";
}

// Reads in two stages, because the mapping is chosen from the reduced values and so has to wait
// for the last row. *image and *report are written only after ChooseMapping has succeeded.
std::string ReadReduced(const std::string &path, const SourceOpener &open,
                        const ImageReadOptions &options, SizeRule rule, GrayImage *image,
                        ImageReadReport *report) {
  std::unique_ptr<anyimage::BoxReducer> reducer;
  anyimage::SampleLayout layout;
  if (std::string why = ReduceValues(path, open, options, rule, &reducer, &layout); !why.empty())
    return why;
  anyimage::GrayMapping mapping;
  std::string warning;
  if (std::string why = anyimage::ChooseMapping(path, layout.bits, options.range,
                                                reducer->reduced(), &mapping, &warning);
      !why.empty()) {
    return why;
  }
  image->pixels = anyimage::MapToBytes(reducer->reduced(), mapping);
  image->width = reducer->width();
  image->height = reducer->height();
  // The report is optional. Its width, height and channels describe the source before reduction,
  // while the image carries the reduced sides; low and high are the ends of the mapping that was
  // applied.
  if (report != nullptr) {
    *report = {layout.bits,  layout.channels, mapping.low,  mapping.high,
               layout.width, layout.height,   std::move(warning)};
  }
  return "";
}

// Reads into a local image and moves it out at the end, so an error or a lack of memory leaves the
// caller's image unchanged. The report needs no such copy, since ReadReduced writes it as its last
// step. Running out of memory becomes an ordinary error text here; other exceptions pass through.
std::string ReadWhole(const std::string &path, const SourceOpener &open,
                      const ImageReadOptions &options, SizeRule rule, GrayImage *image,
                      ImageReadReport *report) {
  try {
    GrayImage read;
    if (std::string why = ReadReduced(path, open, options, rule, &read, report); !why.empty())
      return why;
    *image = std::move(read);
    return "";
  } catch (const std::bad_alloc &) {
    return path + ": not enough memory to read the image at --scale " +
           std::to_string(options.scale);
  }
}

// The opener holds a reference to `input`, not a copy, so it must not be kept after the argument
// is gone. The readers below use it up within their own call.
SourceOpener InputOpener(const ImageInput &input) {
  return [&input](std::unique_ptr<anyimage::RowSource> *source) {
    return anyimage::OpenInputSource(input, source);
  };
}

// Both arguments are held by reference and must outlive the opener and also the source it makes,
// which reads the caller's samples in place.
SourceOpener MemoryOpener(const std::string &name, const GraySamples &samples) {
  return [&name, &samples](std::unique_ptr<anyimage::RowSource> *source) {
    // OpenMemorySource has no way to report an error, so bad depths, null data and empty sizes
    // have to be caught first.
    if (std::string why = anyimage::CheckSamples(name, samples); !why.empty()) return why;
    *source = anyimage::OpenMemorySource(samples);
    // A std::string rather than "", because the lambda's return type is deduced and both returns
    // must agree.
    return std::string();
  };
}

}  // namespace

// Applies the section limits to the sides, both as stored and as reduced.
std::string ReadSectionImage(const ImageInput &input, const ImageReadOptions &options,
                             GrayImage *image, ImageReadReport *report) {
  return ReadWhole(input.path, InputOpener(input), options, SizeRule::kSection, image, report);
}

// The same path as ReadSectionImage without the limits on the sides; options are still checked.
std::string ReadGrayImage(const ImageInput &input, const ImageReadOptions &options,
                          GrayImage *image, ImageReadReport *report) {
  return ReadWhole(input.path, InputOpener(input), options, SizeRule::kAny, image, report);
}

// Samples in memory take the same route as a file, so size limits, reduction and mapping are the
// same. `name` serves only to begin messages.
std::string MapSectionSamples(const std::string &name, const GraySamples &samples,
                              const ImageReadOptions &options, GrayImage *image,
                              ImageReadReport *report) {
  return ReadWhole(name, MemoryOpener(name, samples), options, SizeRule::kSection, image, report);
}

std::string MapGraySamples(const std::string &name, const GraySamples &samples,
                           const ImageReadOptions &options, GrayImage *image,
                           ImageReadReport *report) {
  return ReadWhole(name, MemoryOpener(name, samples), options, SizeRule::kAny, image, report);
}

namespace {

// Stops after the reduction: the values keep their 8-bit or 16-bit scale, and `bits` tells the
// caller which. ReduceValues takes whole options, so the scale is wrapped in a default set whose
// range plays no part in the result. *values is filled only once all rows have been reduced.
std::string ReduceUnmapped(const std::string &name, const SourceOpener &open, int scale,
                           GrayValues *values) {
  try {
    std::unique_ptr<anyimage::BoxReducer> reducer;
    anyimage::SampleLayout layout;
    ImageReadOptions options;
    options.scale = scale;
    if (std::string why = ReduceValues(name, open, options, SizeRule::kAny, &reducer, &layout);
        !why.empty())
      return why;
    values->width = reducer->width();
    values->height = reducer->height();
    values->bits = layout.bits;
    values->values = std::move(reducer->reduced());
    return "";
  } catch (const std::bad_alloc &) {
    return name + ": not enough memory to read the image at --scale " + std::to_string(scale);
  }
}

}  // namespace

std::string ReadGrayValues(const ImageInput &input, int scale, GrayValues *values) {
  return ReduceUnmapped(input.path, InputOpener(input), scale, values);
}

std::string ReduceGraySamples(const std::string &name, const GraySamples &samples, int scale,
                              GrayValues *values) {
  return ReduceUnmapped(name, MemoryOpener(name, samples), scale, values);
}

// Gives the stretch as a range already marked as given, in the type ImageReadOptions::range has,
// so that one histogram's result can be applied to other reads. *range and *warning are written
// only on success.
std::string StretchOfHistogram(const std::string &name, const std::vector<uint64_t> &histogram,
                               GrayRange *range, std::string *warning) {
  // One count for each value from 0 to 65535, with the value as the index.
  if (histogram.size() != 65536)
    return name + ": a histogram of 16-bit values has 65536 counts, not " +
           std::to_string(histogram.size());
  anyimage::GrayMapping mapping;
  std::string said;
  if (std::string why = anyimage::StretchOf(name, histogram, &mapping, &said); !why.empty())
    return why;
  *range = {true, mapping.low, mapping.high};
  // The warning is gathered even when the caller passes null and has no use for it.
  if (warning != nullptr) *warning = std::move(said);
  return "";
}

// Opens the source for its layout and asks for no row. The sides are those before any reduction;
// `bits` may be null, but `width` and `height` may not.
std::string ReadImageFileSize(const ImageInput &input, int *width, int *height, int *bits) {
  try {
    std::unique_ptr<anyimage::RowSource> source;
    if (std::string why = anyimage::OpenInputSource(input, &source); !why.empty()) return why;
    *width = source->layout().width;
    *height = source->layout().height;
    if (bits != nullptr) *bits = source->layout().bits;
    return "";
  } catch (const std::bad_alloc &) {
    return input.path + ": not enough memory to open the image";
  }
}

}  // namespace pairreg
