// pair_files.h -- writes small PGM images, map files and pair lists for the driver's tests, byte by byte.
#ifndef PAIRREG_TESTS_PAIR_FILES_H
#define PAIRREG_TESTS_PAIR_FILES_H

#include <cmath>
#include <cstring>
#include <string>

#include "temp_dir.h"

namespace pairreg_test {

// A binary PGM of `size` x `height` pixels (square when `height` is 0): soft
// blobs on a gradient, shifted by `shift` pixels, so that a registration
// has something to hold on to.
inline std::string PgmBytes(int size, double shift = 0.0, int height = 0) {
  if (height == 0) height = size;
  std::string bytes = "P5\n" + std::to_string(size) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < size; ++x) {
      const double u = (x + shift) / size, v = (y + 0.5 * shift) / size;
      const double value = 90.0 + 60.0 * u + 50.0 * std::sin(9.0 * u) * std::cos(7.0 * v) +
                           40.0 * std::exp(-40.0 * ((u - 0.4) * (u - 0.4) + (v - 0.6) * (v - 0.6)));
      bytes.push_back(static_cast<char>(static_cast<unsigned char>(std::lround(value))));
    }
  return bytes;
}

// A map file ("M1" format) holding the identity grid of `level` with
// `nodes` x `nodes` nodes at offsets 0, 0.
inline std::string IdentityMapBytes(int level, int nodes, const std::string &imgName = "a.pgm",
                                    const std::string &refName = "b.pgm") {
  std::string bytes = "M1\n" + std::to_string(level) + "\n" + std::to_string(nodes) + " " +
                      std::to_string(nodes) + "\n0 0\n" + imgName + " " + refName + "\n";
  for (int j = 0; j < nodes; ++j)
    for (int i = 0; i < nodes; ++i) {
      const float node[3] = {static_cast<float>(i), static_cast<float>(j), 1.0f};
      char raw[sizeof node];
      std::memcpy(raw, node, sizeof node);  // little-endian on x86-64, as the format wants
      bytes.append(raw, sizeof raw);
    }
  return bytes;
}

// Writes a pair of 64 x 64 images named `img` and `ref` and the identity
// map cmaps/`map`.map into `dir`.
inline void WriteSmallPair(const TempDir &dir, const std::string &img, const std::string &ref,
                           const std::string &map) {
  std::filesystem::create_directories(dir.path() / "cmaps");
  dir.Write(img, PgmBytes(64, 1.5));
  dir.Write(ref, PgmBytes(64));
  dir.Write("cmaps/" + map + ".map", IdentityMapBytes(6, 2, img, ref));
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_PAIR_FILES_H
