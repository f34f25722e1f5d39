// file_room.cpp -- how many bytes a file still holds, so that a header's claim is checked before its block is allocated.
#include "file_room.h"

#include <sys/stat.h>

namespace picfile {
namespace {

long long RegularLength(int result, const struct stat &info) {
  return result == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

long long FileLength(const char *filename) {
  struct stat info;
  return RegularLength(stat(filename, &info), info);
}

long long BytesLeft(std::FILE *file) {
  struct stat info;
  const long long length = RegularLength(fstat(fileno(file), &info), info);
  const long position = std::ftell(file);
  if (length < 0 || position < 0) return -1;
  return length > position ? length - position : 0;
}

}  // namespace picfile
