// fuzz_input_file.h -- puts each fuzz input into a file of a private folder, for readers that take file names.
#ifndef PAIRREG_FUZZ_INPUT_FILE_H
#define PAIRREG_FUZZ_INPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzz_input {

// The private folder of the run, emptied by the entry after each input and
// removed at exit.
inline char *Folder() {
  static char folder[] = "/tmp/pairreg-fuzz-XXXXXX";
  static const bool made = [] {
    if (mkdtemp(folder) == nullptr) std::abort();
    std::atexit([] { rmdir(folder); });
    return true;
  }();
  (void)made;
  return folder;
}

// Path of `name` inside the private folder.
inline std::string PathOf(const std::string &name) {
  return std::string(Folder()) + "/" + name;
}

// Writes the input to `path`; a failure here is the harness's, so it aborts.
inline void WriteFile(const std::string &path, const std::uint8_t *data, std::size_t size) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) std::abort();
}

}  // namespace fuzz_input

#endif  // PAIRREG_FUZZ_INPUT_FILE_H
