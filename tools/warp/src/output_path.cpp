// output_path.cpp -- CheckOutputPath: whether a file can be created at a path, asked before long work.
#include <pairreg/warp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "warp_message.h"

namespace {

using warp::Fail;

// The folder a file at `path` would be created in.
std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

extern "C" int CheckOutputPath(const char *path, char *error) {
  if (path == nullptr || path[0] == '\0') return Fail(error, "an empty name names no file\n");
  const std::string name = path;
  if (name.back() == '/') return Fail(error, "%s is a folder, not a file\n", path);
  const std::string folder = FolderOf(name);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0)
    return Fail(error, "the folder %s for %s does not exist\n", folder.c_str(), path);
  if (!S_ISDIR(info.st_mode)) return Fail(error, "%s for %s is not a folder\n", folder.c_str(), path);
  // Creating and renaming a file needs write and search rights on its folder.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return Fail(error, "the folder %s for %s cannot be written\n", folder.c_str(), path);
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode))
    return Fail(error, "%s is a folder, not a file\n", path);
  return 1;
}
