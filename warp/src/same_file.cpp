// same_file.cpp -- IsSameFile: whether two paths name one file, by what the file system says rather than by spelling.
#include <pairreg/warp.h>

#include <sys/stat.h>

#include <string>

#include "path_parts.h"

namespace {

bool SameNode(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path without the spellings that name no other place: "a//b/./c/" is
// "a/b/c". ".." stays, since what it leads back to depends on links.
std::string Tidy(const std::string &path) {
  std::string tidy = path.compare(0, 1, "/") == 0 ? "/" : "";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".")
      tidy += (tidy.empty() || tidy == "/" ? "" : "/") + part;
    start = end + 1;
  }
  return tidy.empty() ? "." : tidy;
}

bool SamePlace(const std::string &a, const std::string &b) {
  if (a == b) return true;
  struct stat infoA, infoB;
  const bool existsA = stat(a.c_str(), &infoA) == 0, existsB = stat(b.c_str(), &infoB) == 0;
  if (existsA && existsB) return SameNode(infoA, infoB);
  if (existsA != existsB) return false;
  // Neither exists yet: the same name in the same folder will be one file,
  // and so, folder by folder, up to one that exists.
  return warp::LastComponent(a) == warp::LastComponent(b) &&
         SamePlace(warp::FolderOf(a), warp::FolderOf(b));
}

}  // namespace

extern "C" int IsSameFile(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) return 0;
  return SamePlace(Tidy(a), Tidy(b));
}
