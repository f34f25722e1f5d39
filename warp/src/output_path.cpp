// output_path.cpp -- CheckOutputPath: whether a file can be created at a path, asked before long work.
#include <pairreg/warp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "path_parts.h"
#include "temporary_file.h"
#include "warp_message.h"

namespace {

using warp::Fail;

// The longest name the folder takes, or the usual 255 when it does not say.
std::size_t LongestName(const std::string &folder) {
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

}  // namespace

extern "C" int CheckOutputPath(const char *path, char *error) {
  if (path == nullptr || path[0] == '\0') return Fail(error, "an empty name names no file\n");
  const std::string name = path;
  if (name.back() == '/') return Fail(error, "%s is a folder, not a file\n", path);
  const std::string folder = warp::FolderOf(name);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0)
    return Fail(error, "the folder %s for %s does not exist\n", folder.c_str(), path);
  if (!S_ISDIR(info.st_mode)) return Fail(error, "%s for %s is not a folder\n", folder.c_str(), path);
  // Creating and renaming a file needs write and search rights on its folder.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return Fail(error, "the folder %s for %s cannot be written\n", folder.c_str(), path);
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode))
    return Fail(error, "%s is a folder, not a file\n", path);
  // The output is written under a longer temporary name first.
  const std::size_t longest = LongestName(folder);
  const std::size_t length = warp::LastComponent(name).size();
  if (length + warp::kTemporaryNameExtra > longest)
    return Fail(error, "the name of %s is too long to be written safely (%zu characters; at most %zu)\n",
                path, length, longest - warp::kTemporaryNameExtra);
  return 1;
}
