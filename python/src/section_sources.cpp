// section_sources.cpp -- rows of a Python array copied out under the GIL, and any failure turned into a line for the run.
#include "section_sources.h"

#include <cstring>

#include "bindings.h"

// Lets a stack run read a section, or its mask, from a Python callable. ReadRows takes the GIL,
// calls the shared reader and has Copy check the rows before copying them. A failure returns as a
// line and sets the flag the sections share, by which the run ends.
PythonSamples::PythonSamples(std::shared_ptr<SectionReader> reader, int z, bool mask, int width,
                             int height, int bits)
    : reader_(std::move(reader)), z_(z), mask_(mask), width_(width), height_(height), bits_(bits) {}

std::string PythonSamples::Layout(int *width, int *height, int *bits) const {
  *width = width_;
  *height = height_;
  *bits = bits_;
  return "";
}

std::string PythonSamples::ReadRows(int first, int count, void *samples) const {
  const nb::gil_scoped_acquire held;
  // A registration started from inside the reader would wait for the turn this run holds; the mark
  // makes it raise instead.
  const InsideSequenceRun inside;
  std::string why;
  try {
    const nb::object rows = nb::borrow(reader_->reader)(z_, first, count, mask_);
    why = nb::isinstance<nb::str>(rows) ? nb::cast<std::string>(rows)
                                        : Copy(rows.ptr(), count, samples);
  } catch (nb::python_error &error) {
    why = error.what();
  } catch (const std::exception &error) {
    why = error.what();
  }
  if (!why.empty()) reader_->failed = true;
  return why;
}

std::string PythonSamples::Copy(PyObject *rows, int count, void *samples) const {
  using Rows = nb::ndarray<nb::ro, nb::ndim<2>, nb::c_contig, nb::device::cpu>;
  Rows array;
  if (!nb::try_cast(nb::handle(rows), array))
    return "the reader gave no C-ordered 2-D array of rows";
  const nb::dlpack::dtype want = bits_ == 16 ? nb::dtype<uint16_t>() : nb::dtype<uint8_t>();
  if (array.dtype() != want || array.shape(0) != static_cast<std::size_t>(count) ||
      array.shape(1) != static_cast<std::size_t>(width_))
    return "the reader gave rows of another shape or depth than the section's";
  // The checks above fix the byte count: 3 rows of 100 16-bit samples are 600 bytes.
  std::memcpy(samples, array.data(), array.nbytes());
  return "";
}

std::string PythonSamples::Fingerprint(std::string *print) const {
  // Held while the base class hashes, so a second caller waits and then gets the stored print.
  const std::lock_guard<std::mutex> once(printed_);
  if (print_.empty()) {
    if (std::string why = SampleSource::Fingerprint(&print_); !why.empty()) return why;
  }
  *print = print_;
  return "";
}
