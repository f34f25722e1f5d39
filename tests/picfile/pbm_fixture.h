// pbm_fixture.h -- builds P4 file bytes, gzip files and patterned bitmaps for the bitmap tests.
#ifndef PAIRREG_TESTS_PBM_FIXTURE_H
#define PAIRREG_TESTS_PBM_FIXTURE_H

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pbm_fixture {

inline int RowBytes(int width) { return (width + 7) / 8; }

// A raster whose bits differ from row to row and byte to byte, padding
// bits included, so that any misplaced or dropped bit shows.
inline std::string PatternRaster(int width, int height) {
  std::string raster(static_cast<std::size_t>(RowBytes(width)) * height, '\0');
  for (std::size_t i = 0; i < raster.size(); ++i) {
    raster[i] = static_cast<char>((i * 73 + 41) & 0xFF);
  }
  return raster;
}

inline std::string P4Header(int width, int height) {
  return "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
}

inline std::string P4File(int width, int height) {
  return P4Header(width, height) + PatternRaster(width, height);
}

// Writes `bytes` gzip-compressed to `path`; returns false on failure.
inline bool WriteGzip(const std::string &path, const std::string &bytes) {
  gzFile file = gzopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const int written = bytes.empty() ? 0 : gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  return gzclose(file) == Z_OK && written == static_cast<int>(bytes.size());
}

// The uncompressed content of a gzip (or plain) file.
inline std::string ReadGzip(const std::string &path) {
  std::string content;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return content;
  char buffer[4096];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) content.append(buffer, got);
  gzclose(file);
  return content;
}

inline bool Bit(const unsigned char *bitmap, int rowBytes, int x, int y) {
  return (bitmap[y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
}

inline bool Bit(const std::string &raster, int rowBytes, int x, int y) {
  return Bit(reinterpret_cast<const unsigned char *>(raster.data()), rowBytes, x, y);
}

// Runs a test body inside a folder, for names without a path.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path &dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }
  InDirectory(const InDirectory &) = delete;
  InDirectory &operator=(const InDirectory &) = delete;

 private:
  std::filesystem::path previous_;
};

// What a reader hands out, freed when the holder goes.
struct Block {
  unsigned char *data = nullptr;
  ~Block() { std::free(data); }
  std::string Bytes(std::size_t size) const {
    return std::string(reinterpret_cast<const char *>(data), size);
  }
};

}  // namespace pbm_fixture

#endif  // PAIRREG_TESTS_PBM_FIXTURE_H
