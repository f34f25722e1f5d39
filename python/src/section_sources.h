// section_sources.h -- sections that a Python reader hands out, as the stack's readers take them: each read takes the GIL.
#ifndef PAIRREG_PYTHON_SECTION_SOURCES_H
#define PAIRREG_PYTHON_SECTION_SOURCES_H

#include <Python.h>
#include <pairreg/sample_source.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

// The reader every section of a run shares: reader(z, first, count, mask)
// gives rows first .. first + count - 1 of section z (of its mask when
// `mask`) as a C-ordered (count, width) uint8 or uint16 array, or a str
// that says why it cannot. The caller keeps it alive for the run.
struct SectionReader {
  PyObject *reader = nullptr;  // borrowed: no reference is counted without the GIL
  std::atomic<bool> failed{false};  // a read said why it could not: the run should end
};

class PythonSamples : public pairreg::SampleSource {
 public:
  PythonSamples(std::shared_ptr<SectionReader> reader, int z, bool mask, int width, int height,
                int bits);
  std::string Layout(int *width, int *height, int *bits) const override;
  std::string ReadRows(int first, int count, void *samples) const override;
  // Hashed once a run, however many stages ask.
  std::string Fingerprint(std::string *print) const override;

 private:
  std::string Copy(PyObject *rows, int count, void *samples) const;

  std::shared_ptr<SectionReader> reader_;
  int z_;
  bool mask_;
  int width_, height_, bits_;
  mutable std::mutex printed_;
  mutable std::string print_;
};

#endif  // PAIRREG_PYTHON_SECTION_SOURCES_H
