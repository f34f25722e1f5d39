// sample_source.h -- a section's samples that a caller hands out itself (an array in another language, a chunked store), read by the same readers as a file.
#ifndef PAIRREG_SAMPLE_SOURCE_H
#define PAIRREG_SAMPLE_SOURCE_H

#include <memory>
#include <string>

namespace pairreg {

// Full-resolution gray samples of one image, given out a band of rows at a
// time. Every reader takes them the way it takes a file's samples of that
// depth (reduction, stretch, saturation rule), so that a source and a file
// of the same samples read alike, byte for byte. Readers may call it from
// several threads at once, each read on its own.
class SampleSource {
 public:
  virtual ~SampleSource() = default;
  // The image's width, height and bits (8 or 16); "" or why it cannot say,
  // without its name (the readers put that first).
  virtual std::string Layout(int *width, int *height, int *bits) const = 0;
  // Rows first to first + count - 1, row-major with no padding, into
  // `samples`: bytes (8 bits) or 16-bit values in the machine's order.
  // "" or why they cannot be read, without the image's name.
  virtual std::string ReadRows(int first, int count, void *samples) const = 0;
  // What tells these samples from others for a resume, in place of a file's
  // size, time and hash: "samples:<w>x<h>x<bits>:<16 hex digits>", a hash of
  // every sample; "" or why it cannot be read.
  virtual std::string Fingerprint(std::string *print) const;
};

// Where a reader takes an image from: the file `path` names (see
// anyimage.h's Names), or, when `samples` is set, that source, which
// messages then call `path`.
struct ImageInput {
  std::string path;
  std::shared_ptr<const SampleSource> samples;

  ImageInput() = default;
  ImageInput(std::string name) : path(std::move(name)) {}  // NOLINT: a path is a file's input
  ImageInput(const char *name) : path(name) {}             // NOLINT: likewise
  ImageInput(std::string name, std::shared_ptr<const SampleSource> source)
      : path(std::move(name)), samples(std::move(source)) {}

  bool empty() const { return path.empty() && !samples; }
};

}  // namespace pairreg

#endif  // PAIRREG_SAMPLE_SOURCE_H
