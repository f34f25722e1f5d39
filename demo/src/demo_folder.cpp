// demo_folder.cpp -- a demo mask as a PBM (set bits black, black unusable), a list as a text file, and the demo folders.
#include "demo_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <pairreg/picfile.h>

namespace demopair {

// Packs a byte mask into bits, creates a folder or writes a text file, each reporting failure as
// false with one line in `error`.
bool WriteMaskBitmap(const unsigned char *mask, int size, const std::string &path, char *error) {
  const int rowBytes = (size + 7) / 8;
  // Must start zeroed, because the loop only sets bits. At x = 10 an unusable pixel sets 0x80 >> 2
  // = 0x20 in byte 1 of its row.
  auto *bits = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(rowBytes) * size, 1));
  if (bits == nullptr) {
    std::snprintf(error, 4096, "Out of memory for the mask's bitmap\n");
    return false;
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (mask[static_cast<std::size_t>(y) * size + x] == 0)
        bits[static_cast<std::size_t>(y) * rowBytes + x / 8] |= 0x80 >> (x % 8);
  const bool written = WriteBitmap(path.c_str(), bits, size, size, 0, error) != 0;
  std::free(bits);
  return written;
}

bool MakeFolder(const std::string &path, char *error) {
  // An existing path counts as success, so a demo can be written again into the same folder.
  if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
  std::snprintf(error, 4096, "Could not create folder %.4000s\n", path.c_str());
  return false;
}

bool WriteTextFile(const std::string &path, const std::string &text, char *error) {
  FILE *fp = std::fopen(path.c_str(), "w");
  const bool written = fp != nullptr && std::fputs(text.c_str(), fp) >= 0;
  // fclose is checked too, since buffered text may fail only when flushed, and it runs even after
  // a failed fputs so the file is closed.
  if ((fp != nullptr && std::fclose(fp) != 0) || !written) {
    std::snprintf(error, 4096, "Could not write %.4000s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace demopair
