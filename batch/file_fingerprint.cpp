// file_fingerprint.cpp -- FNV-1a over the file's size and its sampled blocks, read with pread.
#include "file_fingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

constexpr off_t kWholeUpTo = 4 << 20;
constexpr off_t kBlock = 64 << 10;
constexpr int kBlocks = 64;

void Mix(std::uint64_t *hash, const unsigned char *bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) *hash = (*hash ^ bytes[i]) * 1099511628211ull;
}

// The hash of `count` bytes from `offset`, mixed into *hash; false on a read error.
bool MixRange(int fd, off_t offset, off_t count, std::uint64_t *hash) {
  std::vector<unsigned char> buffer(static_cast<std::size_t>(kBlock));
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min(count, kBlock));
    const ssize_t got = pread(fd, buffer.data(), want, offset);
    if (got <= 0) return false;
    Mix(hash, buffer.data(), static_cast<std::size_t>(got));
    offset += got;
    count -= got;
  }
  return true;
}

bool HashOf(int fd, off_t size, std::uint64_t *hash) {
  *hash = 14695981039346656037ull;
  Mix(hash, reinterpret_cast<const unsigned char *>(&size), sizeof size);
  if (size <= kWholeUpTo) return MixRange(fd, 0, size, hash);
  for (int b = 0; b < kBlocks; ++b) {
    const off_t at = (size - kBlock) / (kBlocks - 1) * b;
    if (!MixRange(fd, b == kBlocks - 1 ? size - kBlock : at, kBlock, hash)) return false;
  }
  return true;
}

}  // namespace

std::string FileFingerprint(const std::string &path) {
  if (path.empty()) return "-";
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "absent";
  // Only a plain file is opened: a named pipe in a list must not hold up the plan.
  const int fd = S_ISREG(info.st_mode) ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  std::uint64_t hash = 0;
  const bool hashed = fd >= 0 && fstat(fd, &info) == 0 && HashOf(fd, info.st_size, &hash);
  if (fd >= 0) close(fd);
  if (!hashed) return "unreadable";
  char text[96];
  std::snprintf(text, sizeof text, "%jd:%jd%09ld:%016" PRIx64, static_cast<intmax_t>(info.st_size),
                static_cast<intmax_t>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec, hash);
  return text;
}
