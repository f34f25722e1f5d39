// temporary_file.cpp -- the whole-file writers' temporary names, and the removal of those a killed process left.
#include "temporary_file.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <pairreg/warp.h>

#include "path_parts.h"

namespace warp {

namespace {

constexpr char kPrefix[] = ".pairreg-";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kRandomLength = 6;

// A writer that has died leaves its temporary for good; a running one (here,
// or with our rights to ask) is still writing it.
bool ProcessIsGone(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

std::string TemporaryTemplate(const std::string &folder, const std::string &name,
                              int *suffixLength) {
  *suffixLength = static_cast<int>(name.size() + 1);
  return folder + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX." + name;
}

bool ParseTemporaryName(const std::string &entry, const char *name, long *pid) {
  if (entry.compare(0, kPrefixLength, kPrefix) != 0) return false;
  std::size_t at = kPrefixLength;
  std::size_t digits = 0;
  long value = 0;
  while (at < entry.size() && std::isdigit(static_cast<unsigned char>(entry[at])) && digits < 10) {
    value = value * 10 + (entry[at++] - '0');
    ++digits;
  }
  if (digits == 0 || value <= 0 || at >= entry.size() || entry[at] != '-') return false;
  at += 1 + kRandomLength;
  if (at >= entry.size() || entry[at] != '.') return false;
  const std::string output = entry.substr(at + 1);
  if (output.empty() || (name != nullptr && output != name)) return false;
  *pid = value;
  return true;
}

}  // namespace warp

namespace {

// Temporaries in `folder` for the output `name`, or for any output when null.
int RemoveStale(const std::string &folder, const char *name) {
  DIR *listing = opendir(folder.c_str());
  if (listing == nullptr) return 0;
  int removed = 0;
  while (const dirent *entry = readdir(listing)) {
    long pid = 0;
    if (warp::ParseTemporaryName(entry->d_name, name, &pid) && warp::ProcessIsGone(pid) &&
        unlink((folder + "/" + entry->d_name).c_str()) == 0)
      ++removed;
  }
  closedir(listing);
  return removed;
}

}  // namespace

extern "C" int RemoveStaleTemporaries(const char *folder) { return RemoveStale(folder, nullptr); }

extern "C" int RemoveStaleTemporariesOf(const char *path) {
  return RemoveStale(warp::FolderOf(path), warp::LastComponent(path).c_str());
}
