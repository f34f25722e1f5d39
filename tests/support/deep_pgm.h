// deep_pgm.h -- 16-bit binary PGM files of known values, for tests of what keeps a section's depth.
#ifndef PAIRREG_TESTS_DEEP_PGM_H
#define PAIRREG_TESTS_DEEP_PGM_H

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace pairreg_test {

// A width x height P5 of maxval 65535, its samples big-endian, row-major.
inline bool WriteDeepPgm(const std::string &path, int width, int height,
                         const std::vector<uint16_t> &values) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << width << " " << height << "\n65535\n";
  for (uint16_t v : values) out.put(static_cast<char>(v >> 8)).put(static_cast<char>(v & 0xff));
  return static_cast<bool>(out);
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_DEEP_PGM_H
