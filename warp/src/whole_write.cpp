// whole_write.cpp -- WriteImageWhole and WriteMapWhole: a temporary file beside the output, renamed into place once complete.
#include <pairreg/warp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pairreg/picfile.h>

#include "path_parts.h"
#include "temporary_file.h"
#include "warp_message.h"

namespace {

using warp::Fail;

// A writer's message names the temporary file; the caller knows only `path`.
void NameTheOutput(const std::string &temporary, const char *path, char *error) {
  std::string message = error;
  for (std::size_t at = message.find(temporary); at != std::string::npos;
       at = message.find(temporary, at + std::strlen(path)))
    message.replace(at, temporary.size(), path);
  if (message.size() < static_cast<std::size_t>(warp::kMessageCapacity))
    std::memcpy(error, message.c_str(), message.size() + 1);
}

// The file writers say that a write failed, not why; a full disk or quota
// is what the user must hear to act on it.
void AddStorageReason(int cause, char *error) {
  if (cause != ENOSPC && cause != EDQUOT && cause != EFBIG && cause != EIO && cause != EROFS) return;
  std::string message = error;
  const std::string reason = std::strerror(cause);
  if (message.find(reason) != std::string::npos) return;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  message += ": " + reason + "\n";
  if (message.size() < static_cast<std::size_t>(warp::kMessageCapacity))
    std::memcpy(error, message.c_str(), message.size() + 1);
}

// mkstemps creates the file private to its owner; the output should get the
// permissions any newly created file gets.
int GiveUsualPermissions(int fd) {
  const mode_t mask = umask(0);
  umask(mask);
  return fchmod(fd, 0666 & ~mask);
}

// The data must be on disk before the rename publishes the name, or a crash
// could leave a complete-looking but empty file at `path`.
bool Flush(const char *file) {
  const int fd = open(file, O_RDONLY);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

// A rename lives in the folder: until the folder is on disk, a power cut can
// take back a map that was already reported as written. File systems that
// cannot sync a folder say EINVAL; they have nothing to put on disk.
bool FlushFolder(const std::string &folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  return close(fd) == 0 && synced;
}

}  // namespace

extern "C" int WriteFileWhole(const char *path, FileWriter write, void *context, char *error) {
  if (!CheckOutputPath(path, error)) return 0;
  const std::string folder = warp::FolderOf(path);
  int suffixLength = 0;
  std::string temporary = warp::TemporaryTemplate(folder, warp::LastComponent(path), &suffixLength);
  const int fd = mkstemps(temporary.data(), suffixLength);
  if (fd < 0)
    return Fail(error, "cannot create a temporary file beside %s: %s\n", path,
                std::strerror(errno));
  const bool opened = GiveUsualPermissions(fd) == 0;
  close(fd);
  if (!opened) {
    unlink(temporary.c_str());
    return Fail(error, "cannot set the permissions of a temporary file beside %s\n", path);
  }
  errno = 0;
  if (!write(temporary.c_str(), context, error)) {
    const int cause = errno;
    unlink(temporary.c_str());
    NameTheOutput(temporary, path, error);
    AddStorageReason(cause, error);
    return 0;
  }
  if (!Flush(temporary.c_str()) || rename(temporary.c_str(), path) != 0) {
    const int cause = errno;
    unlink(temporary.c_str());
    return Fail(error, "cannot put %s in place: %s\n", path, std::strerror(cause));
  }
  if (!FlushFolder(folder))
    return Fail(error, "cannot put the folder of %s on disk: %s\n", path, std::strerror(errno));
  return 1;
}

namespace {

struct ImageContent {
  const unsigned char *pixels;
  int width, height;
};

int WriteImageContent(const char *file, void *context, char *error) {
  const ImageContent &image = *static_cast<const ImageContent *>(context);
  // Deflate where the format has it: a TIFF shrinks, a PGM ignores it.
  return WriteImage(file, image.pixels, image.width, image.height, 1, error);
}

struct MapContent {
  const MapGrid *map;
  const char *imageName, *referenceName;
};

int WriteMapContent(const char *file, void *context, char *error) {
  const MapContent &content = *static_cast<const MapContent *>(context);
  const MapGrid &map = *content.map;
  return WriteMap(file, map.nodes, map.level, map.width, map.height, map.offsetX, map.offsetY,
                  content.imageName, content.referenceName, 0, error);
}

}  // namespace

extern "C" int WriteImageWhole(const char *path, const unsigned char *pixels, int width,
                               int height, char *error) {
  ImageContent image{pixels, width, height};
  return WriteFileWhole(path, &WriteImageContent, &image, error);
}

extern "C" int WriteMapWhole(const char *path, const MapGrid *map, const char *imageName,
                             const char *referenceName, char *error) {
  if (map == nullptr) return Fail(error, "no map given for %s\n", path ? path : "(null)");
  MapContent content{map, imageName, referenceName};
  return WriteFileWhole(path, &WriteMapContent, &content, error);
}
