// sample_fingerprint.cpp -- a caller's samples told apart for a resume by a hash of every one, as a file is by its bytes.
#include <pairreg/sample_source.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

#include "row_source.h"

namespace pairreg {

std::string SampleSource::Fingerprint(std::string *print) const {
  std::unique_ptr<anyimage::RowSource> rows;
  if (std::string why = anyimage::OpenCallerSource("", *this, &rows); !why.empty()) return why;
  const anyimage::SampleLayout &layout = rows->layout();
  std::vector<uint16_t> row(static_cast<std::size_t>(layout.width));
  // FNV-1a over the values, so that the hash is the same on any machine.
  std::uint64_t hash = 14695981039346656037ull;
  for (int y = 0; y < layout.height; ++y) {
    if (std::string why = rows->NextRow(row.data()); !why.empty()) return why;
    for (uint16_t value : row) {
      hash = (hash ^ (value & 0xff)) * 1099511628211ull;
      if (layout.bits == 16) hash = (hash ^ (value >> 8)) * 1099511628211ull;
    }
  }
  char text[96];
  std::snprintf(text, sizeof text, "samples:%dx%dx%d:%016" PRIx64, layout.width, layout.height,
                layout.bits, hash);
  *print = text;
  return "";
}

}  // namespace pairreg
