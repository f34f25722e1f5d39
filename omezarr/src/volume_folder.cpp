// volume_folder.cpp -- the volume mark read back, text files written through a rename, the finished folder renamed into place.
#include "volume_folder.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace omezarr {
namespace {

// Python's zarr indents its JSON and ours does not: the mark is looked
// for with the spacing taken out (no key or value of it holds a space).
std::string WithoutSpace(const std::string &text) {
  std::string kept;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) kept += c;
  return kept;
}

}  // namespace

bool IsPairregVolume(const std::string &path) {
  return WithoutSpace(ReadText(path + "/.zattrs")).find("\"pairreg\":{\"volume\":1}") !=
         std::string::npos;
}

std::string ReadText(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

std::string WriteTextWhole(const std::string &file, const std::string &text) {
  const std::string temporary = file + ".writing";
  std::FILE *out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return file + ": cannot be created (" + std::strerror(errno) + ")";
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written) return file + ": could not be written whole";
  if (std::rename(temporary.c_str(), file.c_str()) != 0)
    return file + ": cannot be put in place (" + std::strerror(errno) + ")";
  return "";
}

std::string PutInPlace(const std::string &partial, const std::string &path) {
  namespace fs = std::filesystem;
  std::error_code failed;
  const std::string aside = partial + ".old";
  fs::remove_all(aside, failed);
  const bool replacing = fs::exists(fs::symlink_status(path, failed));
  if (replacing && std::rename(path.c_str(), aside.c_str()) != 0)
    return path + ": the volume there cannot be moved aside (" + std::strerror(errno) + ")";
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    if (replacing) std::rename(aside.c_str(), path.c_str());
    return path + ": the written volume cannot be put in place (" + why + ")";
  }
  fs::remove_all(aside, failed);
  return "";
}

}  // namespace omezarr
