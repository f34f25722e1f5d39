// temp_dir.h -- a fresh temporary folder per test, removed with everything in it.
#ifndef PAIRREG_TESTS_TEMP_DIR_H
#define PAIRREG_TESTS_TEMP_DIR_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pairreg_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pairreg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &path() const { return path_; }
  // Full path of `name` inside the folder.
  std::string File(const std::string &name) const { return (path_ / name).string(); }
  // Writes `bytes` to `name` inside the folder and returns its full path.
  std::string Write(const std::string &name, const std::string &bytes) const {
    const std::string full = File(name);
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
  }
  // The whole content of `name` (a full path or a name inside the folder).
  std::string Read(const std::string &name) const {
    const std::string full = name.find('/') == std::string::npos ? File(name) : name;
    std::ifstream in(full, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_TEMP_DIR_H
