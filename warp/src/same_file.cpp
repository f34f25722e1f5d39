// same_file.cpp -- IsSameFile: whether two paths name one file, by what the file system says rather than by spelling.
#include <pairreg/warp.h>

#include <sys/stat.h>

#include <string>

#include "path_parts.h"

namespace {

bool SameNode(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

extern "C" int IsSameFile(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) return 0;
  struct stat infoA, infoB;
  const bool existsA = stat(a, &infoA) == 0, existsB = stat(b, &infoB) == 0;
  if (existsA && existsB) return SameNode(infoA, infoB);
  if (existsA != existsB) return 0;
  // Neither exists yet: the same name in the same folder will be one file.
  if (warp::LastComponent(a) != warp::LastComponent(b)) return 0;
  struct stat folderA, folderB;
  return stat(warp::FolderOf(a).c_str(), &folderA) == 0 &&
         stat(warp::FolderOf(b).c_str(), &folderB) == 0 && SameNode(folderA, folderB);
}
