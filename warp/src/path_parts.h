// path_parts.h -- a path's folder and last component, as the tool-output functions split it.
#ifndef PAIRREG_WARP_PATH_PARTS_H
#define PAIRREG_WARP_PATH_PARTS_H

#include <string>

namespace warp {

// The folder a file at `path` is in: "." for a bare name, "/" at the root.
inline std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

inline std::string LastComponent(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace warp

#endif  // PAIRREG_WARP_PATH_PARTS_H
